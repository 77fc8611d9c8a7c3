// The 63 message texts: the compiled CP932 table against the UTF-8 master,
// converted here independently with iconv(3), and the texts as the text map
// serves them.
#include <iconv.h>

#include <algorithm>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/text/error_texts.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/text_map.h"
#include "runtime/text/text_object.h"
#include "text_fixture.h"

namespace {

// One line of the master file: the key before the first tab, and the message text after it.
struct MasterLine {
  std::string key;
  std::string text;  // UTF-8
};

std::vector<MasterLine> read_master() {
  // From the source folder the build names: __FILE__ may be relative (a
  // compiler cache rewrites paths), and tests run in the build folder.
  std::filesystem::path path = PITVANE_SOURCE_DIR "/runtime/text/error_texts.tsv";
  // If the file cannot be opened, the loop reads nothing and an empty list comes back, which the
  // size assertions in the tests then report.
  std::ifstream in(path);
  std::vector<MasterLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    // Blank lines are skipped instead of being counted as entries.
    if (line.empty()) continue;
    std::size_t tab = line.find('\t');
    if (tab == std::string::npos) {
      ADD_FAILURE() << "no tab in master line: " << line;
      continue;
    }
    // Only the first tab splits the line, so any later tabs stay inside the text.
    lines.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return lines;
}

std::string to_cp932(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // iconv_open reports an unsupported pair as (iconv_t)-1; the failure is recorded and an empty
  // string is returned, so the comparison fails visibly.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv cannot convert UTF-8 to CP932";
    return {};
  }
  // iconv takes non-const input pointers, so the argument is copied.
  std::string in = utf8;
  // Output room of twice the input plus 16 bytes; whatever is left unused is cut off afterwards
  // using out_left.
  std::string out(in.size() * 2 + 16, '\0');
  char* in_p = in.data();
  std::size_t in_left = in.size();
  char* out_p = out.data();
  std::size_t out_left = out.size();
  // One call converts the whole text; a result of (size_t)-1 means it stopped on input it could
  // not convert, and the partial output is still returned.
  std::size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<std::size_t>(-1)) << "unconvertible text: " << utf8;
  out.resize(out.size() - out_left);
  return out;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // Each search resumes after the inserted replacement, so a replacement is never expanded again;
  // e.g. replacing "%%" with "%" in "a%%%%b" gives "a%%b".
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Linear search by key; returns nullptr when the key is absent.
const MasterLine* master_line(const std::vector<MasterLine>& master, const std::string& key) {
  for (const MasterLine& line : master)
    if (line.key == key) return &line;
  return nullptr;
}

TEST(ErrorTexts, CompiledBytesMatchTheMaster) {
  std::vector<MasterLine> master = read_master();
  auto table = error_texts();
  // Both lists must hold exactly ERROR_TEXT_COUNT entries before the pairwise loop, which relies
  // on the master and the table being in the same order.
  ASSERT_EQ(master.size(), ERROR_TEXT_COUNT);
  ASSERT_EQ(table.size(), ERROR_TEXT_COUNT);
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(master[i].key);
    EXPECT_EQ(table[i].key, master[i].key);
    // The compiled bytes must equal an iconv conversion of the master's UTF-8 text done here.
    EXPECT_EQ(std::string(table[i].bytes()), to_cp932(master[i].text));
    // strlen stops at the first NUL, so a stored length longer than it reveals an embedded NUL.
    EXPECT_EQ(std::strlen(table[i].text), table[i].length) << "a NUL inside a text";
  }
}

TEST(ErrorTexts, KeysAreTheTwoSeriesInOrder) {
  std::set<std::string> seen;
  std::string previous;
  for (const ErrorText& entry : error_texts()) {
    std::string key = entry.key;
    SCOPED_TRACE(key);
    EXPECT_TRUE(seen.insert(key).second) << "duplicate key";
    EXPECT_TRUE(key.size() == 7 && (key.starts_with("XCE1") || key.starts_with("XRE1")));
    // Strict less-than against the previous key checks ascending order; the first key is compared
    // with the empty string.
    EXPECT_LT(previous, key);
    // Each text begins with its own key followed by a colon.
    EXPECT_TRUE(entry.bytes().starts_with(key + ":"));
    previous = key;
  }
  for (const char* absent : {"XCE1007", "XCE1020", "XRE1022"}) EXPECT_EQ(find_error_text(absent), nullptr);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& k) { return k.starts_with("XCE"); }), 28);
}

// Double-byte characters whose trail byte is 0x5C ("\") are why the table
// is generated as hex escapes; the texts hold seven of them.
TEST(ErrorTexts, SevenTextsHoldBackslashTrailBytes) {
  int texts = 0;
  for (const ErrorText& entry : error_texts()) {
    std::string_view b = entry.bytes();
    bool has = false;
    for (std::size_t i = 0; i < b.size(); ++i) {
      auto c = static_cast<unsigned char>(b[i]);
      // CP932 lead-byte ranges; any other byte is a single-byte character.
      bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
      if (!lead) continue;
      // A lead byte in the last position would be a cut character, so the test stops there.
      ASSERT_LT(i + 1, b.size());
      has |= b[i + 1] == '\\';
      // Skips the trail byte so it is never itself read as a lead byte.
      ++i;
    }
    // Counts texts, not characters, so a text holding several such pairs adds one.
    texts += has;
  }
  EXPECT_EQ(texts, 7);
}

// The texts' irregular spots are part of them and must survive edits.
TEST(ErrorTexts, OddSpotsAreKept) {
  std::vector<MasterLine> master = read_master();
  struct Spot {
    const char* key;
    const char* fragment;
  };
  const Spot spots[] = {
      {"XCE1009", "しようとしました 。"},
      {"XCE1017", "不正な%%記法リテラルです。"},
      {"XRE1027", "cap(\"name\"), value)というように"},
      {"XRE1017", "%(object)s :: %(primary_key)s # %(secondary_key)sは %(accessibility)s です。"},
      {"XRE1005", "に、%(value)s個の引数"},
  };
  // Fragments are searched in the UTF-8 master rather than the compiled table, so an edit that
  // tidies the master fails here.
  for (const Spot& s : spots) {
    const MasterLine* line = master_line(master, s.key);
    ASSERT_NE(line, nullptr) << s.key;
    EXPECT_NE(line->text.find(s.fragment), std::string::npos) << s.key;
  }
  // These three texts must not end with the full-width period.
  for (const char* key : {"XRE1034", "XRE1035", "XRE1036"}) {
    const MasterLine* line = master_line(master, key);
    ASSERT_NE(line, nullptr) << key;
    EXPECT_FALSE(line->text.ends_with("。")) << key;
  }
}

class BoundErrorTexts : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The base setup runs first, so bind_error_messages works on a runtime that is already up.
    bind_error_messages();
  }
  // Read when the fixture is constructed, before SetUp; read_master does not use the runtime.
  std::vector<MasterLine> master = read_master();
};

TEST_F(BoundErrorTexts, EveryKeyMapsToItsText) {
  for (const ErrorText& entry : error_texts()) {
    SCOPED_TRACE(entry.key);
    // Each key is looked up as an identifier; the stored value must be a string holding exactly
    // the compiled bytes.
    ScriptValue text = text_map_lookup(ScriptIdentifier(entry.key));
    ASSERT_TRUE(text.is_string());
    EXPECT_EQ(string_view_of(text), entry.bytes());
  }
}

TEST_F(BoundErrorTexts, MessagesRenderFromTheMap) {
  // "%%" in a text is a literal percent sign once rendered.
  EXPECT_EQ(text_of(format_text0(MESSAGE_KEY, "XCE1017")),
            to_cp932(replace_all(master_line(master, "XCE1017")->text, "%%", "%")));
  // XRE1020 renders unchanged, so it is compared with the plain conversion.
  EXPECT_EQ(text_of(format_text0(MESSAGE_KEY, "XRE1020")), to_cp932(master_line(master, "XRE1020")->text));

  // The expected text substitutes the name while still in UTF-8; the name is ASCII, so its bytes
  // are the same after conversion.
  ScriptValue name = ScriptString("scene/title.xylo");
  EXPECT_EQ(text_of(format_text1(MESSAGE_KEY, "XRE1016", "name", name)),
            to_cp932(replace_all(master_line(master, "XRE1016")->text, "%(name)s", "scene/title.xylo")));

  // "%(n)d" renders the integer 16 as the digits "16".
  ScriptValue n = ScriptValue::from_int(16);
  EXPECT_EQ(text_of(format_text1(MESSAGE_KEY, "XCE1015", "n", n)),
            to_cp932(replace_all(master_line(master, "XCE1015")->text, "%(n)d", "16")));

  ScriptValue object = ScriptString("Foo");
  ScriptValue primary = ScriptString("bar");
  ScriptValue secondary = ScriptString("undefined");
  ScriptValue access = ScriptString("private");
  // The argument pairs are passed sorted by name, not in the order their placeholders appear in
  // the text; the expected string replaces each placeholder separately.
  std::string expected = master_line(master, "XRE1017")->text;
  expected = replace_all(expected, "%(object)s", "Foo");
  expected = replace_all(expected, "%(primary_key)s", "bar");
  expected = replace_all(expected, "%(secondary_key)s", "undefined");
  expected = replace_all(expected, "%(accessibility)s", "private");
  EXPECT_EQ(text_of(format_text4(MESSAGE_KEY, "XRE1017", "accessibility", access, "object", object, "primary_key",
                                 primary, "secondary_key", secondary)),
            to_cp932(expected));
}

TEST_F(BoundErrorTexts, ATextRendersWithTheMapOfItsRenderingTime) {
  // make_text keeps the key; render_text looks the key up in the text map each time it is called.
  ScriptValue text = make_text("XRE1024");
  FormatArgumentList none;
  EXPECT_EQ(text_of(render_text(text, none)), to_cp932(master_line(master, "XRE1024")->text));
  // With the map root set to null, rendering falls back to the bare key.
  runtime_roots().text_map = null_value;
  EXPECT_EQ(text_of(render_text(text, none)), "XRE1024");
}

}  // namespace
