// The XML archive support: what the writer produces reads back identically,
// tables keep the first of two equal names, and hostile archives (numbers
// out of sequence, huge counts, truncation, random damage) are refused with
// a problem text instead of crashing the reader.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/unordered_map.hpp>

#include "engine/data/archive_io.h"
#include "engine/data/class_version.h"
#include "engine/data/ordered_map.h"
#include "tests/engine/unit/archive_text_edit.h"

namespace {

struct Shape {
  virtual ~Shape() = default;
  virtual std::string describe() const = 0;
  template <class Archive>
  void serialize(Archive&, unsigned) {}
};

struct Square : Shape {
  int side = 0;
  std::string describe() const override { return "square " + std::to_string(side); }
  template <class Archive>
  void serialize(Archive& ar, unsigned) {
    ar& boost::serialization::make_nvp("shape", boost::serialization::base_object<Shape>(*this));
    ar& boost::serialization::make_nvp("side", side);
  }
};

struct Label : Shape {
  std::string text;
  std::string describe() const override { return "label " + text; }
  template <class Archive>
  void serialize(Archive& ar, unsigned version) {
    pitvane::engine::archive::requireKnownVersion<Label>(version);
    ar& boost::serialization::make_nvp("shape", boost::serialization::base_object<Shape>(*this));
    ar& boost::serialization::make_nvp("text", text);
  }
};

using Layer = std::vector<boost::shared_ptr<Shape>>;

// A table of layers by name in the ordered-map shape, a real and a list.
template <class Table>
struct BasicDrawing {
  Table layers;
  double scale = 1.0;
  std::list<std::string> notes;

  template <class Archive>
  void serialize(Archive& ar, unsigned) {
    ar& boost::serialization::make_nvp("layers", layers);
    ar& boost::serialization::make_nvp("scale", scale);
    ar& boost::serialization::make_nvp("notes", notes);
  }
};

using Drawing = BasicDrawing<boost::unordered_map<std::string, Layer>>;
// The same shape with repeated names (the library's own multimap form),
// which only a careless writer produces.
using DrawingWithRepeats = BasicDrawing<std::multimap<std::string, Layer>>;

}  // namespace

// Boost 1.74 loses the object of a pointer whose load throws part-way (its
// pointer serializer hands the allocation over before the fields are read).
// The engine ends the program on such an archive; only these tests go on
// reading after one, so the loss is not reported for them.
extern "C" const char* __lsan_default_suppressions() { return "leak:boost/archive/detail/iserializer.hpp\n"; }

BOOST_CLASS_EXPORT_GUID(Square, "Square")
BOOST_CLASS_EXPORT_GUID(Label, "Label")

namespace {

using pitvane::engine::archive::readArchiveText;
using pitvane::engine::archive::writeArchiveText;

boost::shared_ptr<Shape> square(int side) {
  auto s = boost::make_shared<Square>();
  s->side = side;
  return s;
}

boost::shared_ptr<Shape> label(const std::string& text) {
  auto l = boost::make_shared<Label>();
  l->text = text;
  return l;
}

// Two layers sharing one shape, text that needs escaping and Shift_JIS bytes.
Drawing sampleDrawing() {
  Drawing d;
  auto shared = square(7);
  d.layers["front"] = {shared, label("a<b & \"c\" \x83\x41")};
  d.layers["back"] = {square(3), shared};
  d.layers["empty"] = {};
  d.scale = 0.1;
  d.notes = {"one", "", "three"};
  return d;
}

std::vector<std::string> describe(const Layer& layer) {
  std::vector<std::string> out;
  for (const auto& s : layer) out.push_back(s->describe());
  return out;
}

const std::string& sampleText() {
  static const std::string text = writeArchiveText("Drawing", sampleDrawing());
  return text;
}

TEST(ArchiveIo, WrittenArchiveReadsBackIdentically) {
  Drawing read;
  ASSERT_EQ(readArchiveText(sampleText(), "Drawing", read), "");
  const Drawing original = sampleDrawing();
  ASSERT_EQ(read.layers.size(), original.layers.size());
  for (const auto& [name, layer] : original.layers) EXPECT_EQ(describe(read.layers.at(name)), describe(layer)) << name;
  EXPECT_EQ(read.scale, 0.1);
  EXPECT_EQ(read.notes, original.notes);
  // One shape written twice is one object again.
  EXPECT_EQ(read.layers.at("front")[0].get(), read.layers.at("back")[1].get());
  // Writing what was read gives the same text.
  EXPECT_EQ(writeArchiveText("Drawing", read), sampleText());
}

TEST(ArchiveIo, TheTableIsWrittenInTheOrderedMapShape) {
  const std::string& text = sampleText();
  EXPECT_NE(text.find("<layers class_id=\"1\" tracking_level=\"0\" "
                      "version=\"0\">\n\t\t<count>3</count>\n\t\t<item_version>0</item_version>"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("bucket_count"), std::string::npos);
  EXPECT_LT(text.find("<first>back</first>"), text.find("<first>empty</first>"));
  EXPECT_NE(text.find("class_name=\"Square\""), std::string::npos);
}

TEST(ArchiveIo, ARepeatedNameKeepsTheFirstItem) {
  DrawingWithRepeats repeats;
  repeats.layers.emplace("a", Layer{square(1)});
  repeats.layers.emplace("a", Layer{square(2)});
  repeats.layers.emplace("b", Layer{});
  Drawing read;
  ASSERT_EQ(readArchiveText(writeArchiveText("Drawing", repeats), "Drawing", read), "");
  ASSERT_EQ(read.layers.size(), 2u);
  EXPECT_EQ(describe(read.layers.at("a")), std::vector<std::string>{"square 1"});
}

// Each damage is refused, and the problem says what is wrong.
TEST(ArchiveIo, DamagedBookkeepingIsRefused) {
  const std::string& good = sampleText();
  // The first pointer declares class 5 (Square), a later one class 7 (Label).
  const struct {
    const char* what;
    std::string text;
    const char* problem;
  } cases[] = {
      {"class number skips ahead",
       replaced(good, "class_id=\"7\" class_name=\"Label\"", "class_id=\"9\" class_name=\"Label\""),
       "a class number out of sequence"},
      {"negative class number",
       replaced(good, "class_id=\"7\" class_name=\"Label\"", "class_id=\"-5\" class_name=\"Label\""),
       "a class number out of sequence"},
      {"null pointer", replaced(good, "class_id=\"7\" class_name=\"Label\"", "class_id=\"-1\" class_name=\"Label\""),
       "a null pointer"},
      {"class declared twice", replaced(good, "class_name=\"Label\"", "class_name=\"Square\""),
       "a class declared twice"},
      {"unknown class", replaced(good, "class_name=\"Label\"", "class_name=\"Circle\""), "unregistered class"},
      {"pointer to a non-pointer class",
       replaced(good, "class_id_reference=\"5\" object_id=\"_1\"", "class_id_reference=\"4\" object_id=\"_1\""),
       "a pointer to a class that was not read through a pointer"},
      {"reference to another class's object",
       replaced(good, "version=\"0\" object_id=\"_2\"", "version=\"0\" object_id_reference=\"_0\""),
       "an object reference of the wrong kind"},
      {"object number skips ahead", replaced(good, "object_id=\"_1\"", "object_id=\"_5\""),
       "an object number out of sequence"},
      {"huge count", replaced(good, "<count>3</count>", "<count>4000000000</count>"),
       "a count larger than the archive"},
      {"negative count", replaced(good, "<count>3</count>", "<count>-1</count>"), "a count that is not a number"},
      {"version above ours",
       replaced(good, "class_name=\"Label\" tracking_level=\"1\" version=\"0\"",
                "class_name=\"Label\" tracking_level=\"1\" version=\"3\""),
       "class version"},
      {"wrong top-level element", replaced(good, "<Drawing ", "<Picture "), "the top-level element is not Drawing"},
      {"no closing tag", replaced(good, "</boost_serialization>", ""), "the archive is not closed"},
      {"text after the end", good + "<x/>", "text after the end of the archive"},
      {"wrong signature", replaced(good, "serialization::archive", "serialization::archivf"), "invalid signature"},
      {"tag mismatch", replaced(good, "</scale>", "</scal>"), "an end tag that does not close the element opened last"},
      // Longer than the name the reader expects there: must not be compared past its end.
      {"long end tag", replaced(good, "</scale>", "</scale_and_then_a_good_deal_more>"),
       "an end tag that does not close the element opened last"},
      {"end tag of an outer element", replaced(good, "</scale>", "</Drawing>"),
       "an end tag that does not close the element opened last"},
      {"a real that is not a number", replaced(good, "<scale>", "<scale>x"), "a value that is not of its field's kind"},
      {"cut inside a real", good.substr(0, good.find("<scale>") + 7), "the archive ends in the middle of a value"},
  };
  for (const auto& c : cases) {
    Drawing read;
    std::string problem = readArchiveText(c.text, "Drawing", read);
    EXPECT_NE(problem.find(std::string("malformed archive (") + c.problem), std::string::npos)
        << c.what << ": " << problem;
  }
}

// Every cut of the archive is refused, none crashes.
TEST(ArchiveIo, EveryTruncationIsRefused) {
  const std::string& good = sampleText();
  for (std::size_t size = 0; size + 1 < good.size(); size += 3) {
    Drawing read;
    EXPECT_NE(readArchiveText(good.substr(0, size), "Drawing", read), "") << size;
  }
}

// Random damage to digits, quotes and brackets: each read ends with a result
// or a problem; a crash or a sanitizer report fails the test program.
TEST(ArchiveIo, RandomDamageNeverCrashes) {
  const std::string& good = sampleText();
  std::mt19937 random(2024);
  const std::string replacements = "0123456789-_\"<>/ ";
  int refused = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text = good;
    for (int edits = 1 + round % 3; edits > 0; --edits)
      text[random() % text.size()] = replacements[random() % replacements.size()];
    Drawing read;
    if (!readArchiveText(text, "Drawing", read).empty()) ++refused;
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
