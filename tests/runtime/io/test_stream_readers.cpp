// The character and text readers of the base stream, on streams that give
// one byte per read and never report their end themselves (like standard
// input), and the standard streams.
#include "runtime/object/full_collection.h"
#include "runtime/io/std_streams.h"
#include "stream_fixture.h"

namespace {

// Gives its bytes one at a time; eos is the base one.
class TrickleStream : public Stream {
 public:
  // TrickleStream overrides only read. Each call gives at most one byte and returns 0 once every
  // byte is given, so all other members come from the base Stream.
  explicit TrickleStream(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t read(void* out, std::size_t n) override {
    // A zero-byte request returns 0 without consuming anything.
    if (n == 0 || at_ == bytes_.size()) return 0;
    static_cast<char*>(out)[0] = bytes_[at_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// The record and ops table register TrickleStream as a native class, so make_native_object can
// wrap it in a script value.
HostClassRecord trickle_record;
constexpr OpsTable trickle_ops = native_object_ops<TrickleStream>(&trickle_record);

ScriptValue trickle(const std::string& bytes) {
  return make_native_object<TrickleStream>(trickle_ops, trickle_record, bytes);
}

using StreamReaderTest = StreamTest;

// Reads up to four characters per call and treats a batch of fewer than four as the end.
std::vector<std::string> all_chars(Stream& s) {
  std::vector<std::string> chars;
  ScriptValue slots[4];
  for (;;) {
    int32_t n = s.read_chars(slots, 4);
    for (int32_t i = 0; i < n; ++i) chars.emplace_back(string_view_of(slots[i]));
    if (n < 4) break;
  }
  return chars;
}

struct CharCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> chars;
};

TEST_F(StreamReaderTest, ShiftJisCharactersFromAStreamWithoutAnEnd) {
  use_shift_jis();
  // In Shift_JIS a lead byte takes the next byte as its trail, even when that byte is NUL. A lead
  // with nothing after it comes back alone, and a NUL that does not follow a lead stands alone.
  const CharCase cases[] = {
      {"two-byte and ascii",
       "\x82\xA0"
       "a\x82\xA2",
       {"\x82\xA0", "a", "\x82\xA2"}},
      {"cut-off lead byte keeps only what came", "a\x82", {"a", "\x82"}},
      {"NUL stands alone", std::string("\0ab", 3), {std::string(1, '\0'), "a", "b"}},
      {"NUL after a lead byte is its trail", std::string("\x82\0b", 3), {std::string("\x82\0", 2), "b"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    ScriptValue t = trickle(c.bytes);
    EXPECT_EQ(all_chars(stream(t)), c.chars) << c.name;
    EXPECT_TRUE(stream(t).eos()) << c.name << ": a read that gave nothing is the end";
  }
}

TEST_F(StreamReaderTest, Utf8LengthsFromTheLeadByte) {
  // Character lengths come from the UTF-8 lead byte. E3 starts three bytes, "b" is one, F0 starts
  // four, and a final C3 with no trail comes back by itself.
  ScriptValue t = trickle(
      "\xE3\x81\x82"
      "b\xF0\x9F\x98\x80\xC3");
  EXPECT_EQ(all_chars(stream(t)), (std::vector<std::string>{"\xE3\x81\x82", "b", "\xF0\x9F\x98\x80", "\xC3"}));
}

TEST_F(StreamReaderTest, TextReadersEndWhenReadsGiveNothing) {
  use_shift_jis();
  // get_s(2) counts characters, so the two-byte character and "x" come back. get_s(100) stops at
  // "yz" when a read gives nothing, and later text reads and read_char give empty strings.
  ScriptValue a = trickle("\x82\xA0xyz");
  EXPECT_EQ(text(stream(a).get_s(2)), "\x82\xA0x");
  EXPECT_EQ(text(stream(a).get_s(100)), "yz");
  EXPECT_EQ(text(stream(a).get_s(100)), "");
  EXPECT_TRUE(stream(a).eos());
  ScriptValue b = trickle("all of it");
  EXPECT_EQ(text(stream(b).get_s_all()), "all of it");
  EXPECT_TRUE(stream(b).eos());
  EXPECT_EQ(text(stream(b).get_s_all()), "");
  ScriptValue c = trickle("q");
  EXPECT_EQ(text(stream(c).read_char()), "q");
  EXPECT_EQ(text(stream(c).read_char()), "");
}

TEST_F(StreamReaderTest, BaseOperationsWithoutSupportRaise) {
  // TrickleStream does not override write, tell, seek, available or size. Each base version raises
  // XRE1015 and returns 0, and none of them consumes a byte.
  ScriptValue t = trickle("abc");
  Stream& s = stream(t);
  struct Op {
    const char* name;
    std::function<void()> run;
  };
  const Op ops[] = {
      {"write", [&] { EXPECT_EQ(s.write("x", 1), 0u); }},
      {"tell", [&] { EXPECT_EQ(s.tell(), 0); }},
      {"seek", [&] { s.seek(1); }},
      {"available", [&] { EXPECT_EQ(s.available(), 0); }},
      {"size", [&] { EXPECT_EQ(s.size(), 0); }},
  };
  for (const auto& op : ops) {
    op.run();
    EXPECT_EQ(pending_key(), "XRE1015") << op.name;
    clear_pending();
  }
  EXPECT_EQ(text(s.get_s_all()), "abc") << "nothing was consumed";
}

using StdStreamTest = StreamTest;

TEST_F(StdStreamTest, OutputGoesThroughTheLibrary) {
  // Output goes into the fixture's captured strings, and println of 7 writes "7\n". tell, size and
  // seek raise XRE1015. Reading raises some error, checked here only as non-empty.
  ScriptValue out = new_stdout_stream();
  ScriptValue err = new_stderr_stream();
  call(stream(out), "put_s", {str("to out")});
  call(stream(err), "println", {ScriptValue::from_int(7)});
  EXPECT_EQ(std_streams_.output, "to out");
  EXPECT_EQ(std_streams_.error, "7\n");
  for (const char* member : {"tell", "size"}) {
    call(stream(out), member);
    EXPECT_EQ(pending_key(), "XRE1015") << member;
    clear_pending();
  }
  call(stream(out), "seek", {ScriptValue::from_int(0)});
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
  call(stream(out), "get_u8");
  EXPECT_FALSE(pending_key().empty()) << "standard output cannot be read";
  clear_pending();
}

TEST_F(StdStreamTest, InputEndsWhenTheLibraryGivesNothing) {
  // get_s(6) returns the first six bytes, and get_s_all takes the rest, newline included. Writing
  // to input raises XRE1015.
  std_streams_.input = "first line\nrest";
  ScriptValue in = new_stdin_stream();
  EXPECT_FALSE(stream(in).eos());
  EXPECT_EQ(text(stream(in).get_s(6)), "first ");
  EXPECT_EQ(text(stream(in).get_s_all()), "line\nrest");
  EXPECT_TRUE(stream(in).eos());
  EXPECT_EQ(stream(in).write("x", 1), 0u);
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
}

TEST_F(StdStreamTest, EachClosesItsHandleOnce) {
  {
    ScriptValue in = new_stdin_stream();
    ScriptValue out = new_stdout_stream();
    ScriptValue err = new_stderr_stream();
    stream(out).close();  // close does nothing on a standard stream
    EXPECT_EQ(std_streams_.closed, 0);
  }
  full_gc();
  EXPECT_EQ(std_streams_.closed, 3);
}

}  // namespace
