/*
 * Tests the stream classes through their script members. It covers binary reads and writes on a
 * MemoryStream, checks of parameters against their declared classes, a loop over a stream, a
 * compressor round trip, and filesystem functions called on the namespace value. A script subclass
 * of Stream checks that the native members accept only native streams.
 */
#include "bound_fixture.h"
#include "runtime/core/builtin_records.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/stream.h"

namespace {

class BoundStreams : public BoundTest {};

TEST_F(BoundStreams, MemoryStreamWritesAndReadsThroughItsMembers) {
  ScriptValue m = make("MemoryStream");
  ASSERT_NE(as_memory_stream(m), nullptr);
  send(m, "put_s", {S("abc")});
  send(m, "put_u16be", {I(0x4142)});
  send(m, "put_f32le", {I(1)});  // an Int where a Float is declared
  // 3 string bytes, then 2 bytes for the u16, then 4 for the f32: 3 + 2 + 4 = 9.
  EXPECT_EQ(send(m, "size").as_int(), 9);
  // Seeking to 3 skips "abc", so the next byte is the high byte of the big-endian write, 0x41,
  // followed by "B".
  send(m, "seek", {I(3)});
  EXPECT_EQ(send(m, "get_u8").as_int(), 0x41);
  EXPECT_EQ(text(send(m, "get_s", {I(1)})), "B");
  // The Int 1 written as a float reads back as 1.0, which leaves the stream at its end.
  EXPECT_EQ(send(m, "get_f32le").as_float(), 1.0f);
  EXPECT_TRUE(send(m, "eos").truthy());
  // Only the first five characters are compared, because the rest are raw float bytes.
  EXPECT_EQ(text(send(m, "to_s")).substr(0, 5), "abcAB");
}

TEST_F(BoundStreams, ParametersAreCheckedForTheirClasses) {
  ScriptValue m = make("MemoryStream");
  struct Bad {
    const char* name;
    std::initializer_list<ScriptValue> args;
    const char* key;
  };
  // Each row: a member, arguments of the wrong class or count, and the key expected.
  const Bad bad[] = {{"put_s", {I(1)}, "XRE1001"}, {"seek", {F(1.5f)}, "XRE1001"}, {"pour_all", {S("x")}, "XRE1001"},
                     {"pour", {m}, "XRE1006"},     {"get_u8", {I(1)}, "XRE1007"},  {"put_f32be", {S("1")}, "XRE1001"}};
  for (const Bad& b : bad) {
    send(m, b.name, b.args);
    EXPECT_EQ(take_error(), b.key) << b.name;
  }
  // StringStream wants a string, and CompressDecoder wants a stream.
  make("StringStream", {I(3)});
  EXPECT_EQ(take_error(), "XRE1001");
  make("CompressDecoder", {S("not a stream")});
  EXPECT_EQ(take_error(), "XRE1001");
}

TEST_F(BoundStreams, ALoopOverAStreamRunsOnceAndClosesIt) {
  ScriptValue s = make("StringStream", {S("text")});
  // block_first ignores its arguments and gives the stream itself as both the iterator and the
  // loop value.
  std::vector<ScriptValue> first = send_n(s, "block_first", {I(1), I(2)}, 2);
  EXPECT_TRUE(ScriptValue::raw_equal(first[0], s));
  EXPECT_TRUE(ScriptValue::raw_equal(first[1], s));
  // The second step ends the loop at once.
  std::vector<ScriptValue> next = send_n(s, "block_next", {}, 2);
  EXPECT_TRUE(next[0].is_null());
  // The whole text is still readable after the loop ends.
  EXPECT_EQ(text(send(s, "get_s_all")), "text");
  EXPECT_EQ(text(send(s, "to_s")), "text");
}

TEST_F(BoundStreams, CompressorsRoundTripThroughTheirConstructors) {
  ScriptValue packed = make("MemoryStream");
  ScriptValue encoder = make("CompressEncoder", {packed});
  send(encoder, "put_s", {S("abcabcabcabc")});
  send(encoder, "close");
  // Checked after close, packed holds 6 bytes for the 12 written.
  EXPECT_EQ(send(packed, "size").as_int(), 6);
  // Rewound so that the decoder reads from the first byte.
  send(packed, "seek", {I(0)});
  ScriptValue decoder = make("CompressDecoder", {packed});
  EXPECT_EQ(text(send(decoder, "get_s", {I(12)})), "abcabcabcabc");
}

TEST_F(BoundStreams, AScriptSubclassOfStreamIsNotReadAsOne) {
  ScriptValue sub = script_class();
  // The instance has Stream among its ancestors but no native stream behind it, so each native
  // member refuses it.
  Class::of(sub)->inherit(host_class(&class_record_Stream));
  ScriptValue instance = new_script_instance(Class::of(sub));
  for (const char* name : {"get_s_all", "eos", "block_first", "block_break"}) {
    send(instance, name);
    EXPECT_EQ(take_error(), "XRE1001") << name;
  }
}

TEST_F(BoundStreams, FilesystemMembersAreCalledOnTheNamespace) {
  ScriptValue fs = builtin("filesystem");
  // open is called with the namespace as this. A missing file still gives a FileStream, which is
  // at end of stream at once.
  ScriptValue missing = call_on(fs, class_member(fs, "open"), {S("no/such/file"), S("r")});
  ASSERT_NE(dynamic_cast<FileStream*>(as_stream(missing)), nullptr);
  EXPECT_TRUE(send(missing, "eos").truthy());
  EXPECT_EQ(call_on(fs, class_member(fs, "is_directory"), {S("no/such/dir")}).type(), uint32_t(TYPE_FALSE));
  // A non-string mode is refused.
  call_on(fs, class_member(fs, "open"), {S("x"), I(1)});
  EXPECT_EQ(take_error(), "XRE1001");

  // For a missing directory, entries gives an iterator that ends on its first step, and
  // block_break on it leaves no error.
  ScriptValue entries = call_on(fs, class_member(fs, "entries"), {S("no/such/dir")});
  std::vector<ScriptValue> end = send_n(entries, "block_next", {}, 2);
  EXPECT_TRUE(end[0].is_null());
  send(entries, "block_break");
  EXPECT_EQ(take_error(), "");

  ScriptValue file = make("FileStream", {S("no/such/file"), S("r")});
  EXPECT_NE(dynamic_cast<FileStream*>(as_stream(file)), nullptr);
}

}  // namespace
