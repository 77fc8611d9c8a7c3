// The line protocol: exact wire bytes, parsing of every kind of line, and
// every malformed line dropped; the splitter's handling of segment
// boundaries and of a line that never ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/net/line_codec.h"

namespace pitvane::engine::net {
namespace {

TEST(LineCodec, WritesExactWireBytes) {
  // The key word is written as signed decimal, with no padding or hex.
  EXPECT_EQ(encodeKeys(0x15, 3), "k,21,3\n");
  EXPECT_EQ(encodeKeys(-1, 0), "k,-1,0\n");
  // The cast gives a negative value: 0x80000010 is 2147483664, and minus 2^32 that is -2147483632.
  // The cast value is written with its sign.
  EXPECT_EQ(encodeKeys(int32_t(0x80000010u), 7), "k,-2147483632,7\n");
  // The text follows "s," byte for byte, with its commas unescaped, so a reader must take
  // everything after the first comma.
  EXPECT_EQ(encodeText("a,b,,c"), "s,a,b,,c\n");
  EXPECT_EQ(encodeText(""), "s,\n");
  EXPECT_EQ(encodeStartSync(), "start_sync\n");
  EXPECT_EQ(encodeOkSync(), "ok_sync\n");
}

TEST(LineCodec, ReadsEveryKindOfLine) {
  struct Case {
    std::string line;
    ProtocolLine expected;
  };
  // The parser accepts a leading '+', ignores fields after the second key field and after
  // "start_sync," and keeps a trailing '\r' inside a text. A bare "s" reads as an empty text.
  const std::vector<Case> cases = {
      {"k,21,3", KeysLine{21, 3}},
      {"k,-2147483648,0", KeysLine{INT32_MIN, 0}},
      {"k,2147483647,7", KeysLine{INT32_MAX, 7}},
      {"k,+5,1", KeysLine{5, 1}},
      {"k,4,2,extra,fields", KeysLine{4, 2}},
      {"s,hello", TextLine{"hello"}},
      {"s,a,b,,c", TextLine{"a,b,,c"}},
      {"s,", TextLine{""}},
      {"s", TextLine{""}},
      {"s,\r", TextLine{"\r"}},
      {"start_sync", StartSyncLine{}},
      {"start_sync,ignored", StartSyncLine{}},
      {"ok_sync", OkSyncLine{}},
  };
  for (const Case& c : cases) {
    std::optional<ProtocolLine> parsed = parseLine(c.line);
    ASSERT_TRUE(parsed.has_value()) << c.line;
    EXPECT_EQ(*parsed, c.expected) << c.line;
  }
}

TEST(LineCodec, DropsEveryMalformedLine) {
  // Tags match case and length exactly. The second key field must lie in 0..7, and the first must
  // fit int32_t. Whitespace, hex, fractions, lone signs and embedded NUL bytes all drop the line.
  const std::vector<std::string> malformed = {
      "",
      "K,1,2",
      "S,text",
      "x",
      "sx,text",
      "start_sync ",
      "START_SYNC",
      "ok_sync\r",
      "okay_sync",
      "k",
      "k,",
      "k,1",
      "k,1,",
      "k,,1",
      "k,1,8",
      "k,1,-1",
      "k,1,99999999999",
      "k,2147483648,0",
      "k,-2147483649,0",
      "k,0x10,1",
      "k,1.5,1",
      "k, 1,1",
      "k,1 ,1",
      "k,1,1 ",
      "k,+-1,1",
      "k,+,1",
      "k,-,1",
      "k,abc,1",
      "k,1,one",
      std::string("k,1\0,1", 6),
      std::string("\0", 1),
  };
  for (const std::string& line : malformed) EXPECT_FALSE(parseLine(line).has_value()) << line;
}

// Each segment is fed even after a failure, because feed is called before the previous result is
// combined. ok stays true only if every feed returned true.
std::vector<std::string> splitAll(LineSplitter& splitter, const std::vector<std::string>& segments, bool* ok) {
  std::vector<std::string> lines;
  *ok = true;
  for (const std::string& segment : segments)
    *ok = splitter.feed(segment, [&](std::string_view line) { lines.emplace_back(line); }) && *ok;
  return lines;
}

TEST(LineSplitter, JoinsAndSplitsSegmentsAnyWay) {
  const std::string stream = "k,1,3\ns,a,b\n\nstart_sync\nok_sync\nk,-7,4\n";
  const std::vector<std::string> expected = {"k,1,3", "s,a,b", "", "start_sync", "ok_sync", "k,-7,4"};
  // Every segment size from 1 byte to the whole stream is tried. At size 4, for example, "k,1,3\n"
  // arrives as "k,1," and "3\ns,", and the empty line still comes out as "".
  for (std::size_t size = 1; size <= stream.size(); ++size) {
    std::vector<std::string> segments;
    for (std::size_t at = 0; at < stream.size(); at += size) segments.push_back(stream.substr(at, size));
    LineSplitter splitter;
    bool ok = false;
    EXPECT_EQ(splitAll(splitter, segments, &ok), expected) << "segment size " << size;
    EXPECT_TRUE(ok);
    EXPECT_EQ(splitter.pendingBytes(), 0u);
  }
}

TEST(LineSplitter, KeepsAnUnfinishedLineForTheNextSegment) {
  LineSplitter splitter;
  bool ok = false;
  EXPECT_TRUE(splitAll(splitter, {"k,1", ",2"}, &ok).empty());
  // The splitter holds the unfinished "k,1,2", five bytes, until a newline arrives.
  EXPECT_EQ(splitter.pendingBytes(), 5u);
  EXPECT_EQ(splitAll(splitter, {"\n"}, &ok), std::vector<std::string>{"k,1,2"});
}

TEST(LineSplitter, AcceptsALineUpToTheLimitAndCutsOffOneByteMore) {
  const std::string longest(kMaxLineBytes, 'x');
  LineSplitter fits;
  bool ok = false;
  // A line of exactly kMaxLineBytes, split over two segments, is accepted, and the line after it
  // still arrives.
  std::vector<std::string> lines = splitAll(fits, {longest.substr(0, 1000), longest.substr(1000), "\nok_sync\n"}, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), kMaxLineBytes);

  // In each case the limit is passed by one byte, either in one segment or across a boundary. Only
  // an "ok_sync" that was complete before the overflow may come out.
  for (const std::vector<std::string>& segments : {std::vector<std::string>{longest + "y"},
                                                   {longest, "y"},
                                                   {"ok_sync\n" + longest, "y\n"},
                                                   {longest, "y\nok_sync\n"}}) {
    LineSplitter tooLong;
    std::vector<std::string> seen = splitAll(tooLong, segments, &ok);
    EXPECT_FALSE(ok);
    for (const std::string& line : seen) EXPECT_EQ(line, "ok_sync");
    // A cut-off splitter keeps no pending bytes.
    EXPECT_EQ(tooLong.pendingBytes(), 0u);
    // Once cut off, nothing more is read.
    EXPECT_FALSE(tooLong.feed("ok_sync\n", [](std::string_view) { ADD_FAILURE(); }));
  }
}

}  // namespace
}  // namespace pitvane::engine::net
