// The pointer family: PointerStream, MemoryStream and StringStream, with the
// fixed-width readers and writers every stream shares.
#include <cstring>

#include "runtime/object/full_collection.h"
#include "runtime/io/string_stream.h"
#include "stream_fixture.h"

namespace {

using MemoryStreamTest = StreamTest;

// Writing "X" at position 1 of "abc" leaves "aX" with size 2. A memory stream write sets the size
// to where the write ends, even when bytes followed.
TEST_F(MemoryStreamTest, WritingBeforeTheEndCutsOffWhatFollowed) {
  ScriptValue m = new_memory_stream();
  call(stream(m), "put_s", {str("abc")});
  call(stream(m), "seek", {ScriptValue::from_int(1)});
  call(stream(m), "put_s", {str("X")});
  EXPECT_EQ(contents(m), "aX");
  EXPECT_EQ(call(stream(m), "size").as_int(), 2);
}

// The capacity after each of 14 one-byte writes is kept only when it changes. Each growth is the
// needed size plus twice the old capacity: 1 + 0 = 1, 2 + 2 = 4, 5 + 8 = 13, 14 + 26 = 40.
TEST_F(MemoryStreamTest, GrowsByTheNeededSizePlusTwiceTheCapacity) {
  ScriptValue m = new_memory_stream();
  std::vector<uint32_t> capacities;
  for (int i = 0; i < 14; ++i) {
    stream(m).write("z", 1);
    uint32_t c = as_memory_stream(m)->capacity();
    if (capacities.empty() || capacities.back() != c) capacities.push_back(c);
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 4, 13, 40}));
}

// One read check: the stream's bytes, the script member to call, and the int it must return.
struct ReadCase {
  std::string bytes;
  const char* member;
  int32_t expected;
};

// Worked values: 12 34 read big-endian is 4660, and read little-endian is 0x3412 = 13330. Unsigned
// 32-bit reads come back as the same int32 bit pattern, so FE FF FF FF through get_u32le is
// 0xFFFFFFFE, shown as -2. Each case holds exactly the bytes it reads, so eos must follow.
TEST_F(MemoryStreamTest, FixedWidthReadsInBothByteOrders) {
  const ReadCase cases[] = {
      {"\x12\x34", "get_u16be", 4660},
      {"\x12\x34", "get_u16le", 13330},
      {"\xFF\xFE", "get_i16be", -2},
      {"\xFF\xFE", "get_u16be", 65534},
      {"\xFE\xFF", "get_i16le", -2},
      {"\x80", "get_i8", -128},
      {"\x80", "get_u8", 128},
      {"\x7F", "get_i8", 127},
      {"\x01\x02\x03\x04", "get_u32be", 0x01020304},
      {"\x01\x02\x03\x04", "get_u32le", 0x04030201},
      {"\xFF\xFF\xFF\xFE", "get_i32be", -2},
      {"\xFE\xFF\xFF\xFF", "get_u32le", -2},
      {"\xFE\xFF\xFF\xFF", "get_i32le", -2},
  };
  for (const auto& c : cases) {
    ScriptValue m = memory_with(c.bytes);
    ScriptValue v = call(stream(m), c.member);
    EXPECT_TRUE(v.is_int()) << c.member;
    EXPECT_EQ(v.as_int(), c.expected) << c.member;
    EXPECT_TRUE(stream(m).eos()) << c.member;
  }
}

// One write check: a put member, the value passed, and the exact bytes that must result.
struct WriteCase {
  const char* member;
  ScriptValue value;
  std::string bytes;
};

// put_u8 of 0x1FF keeps only the low byte FF. put_f32be given the int 1 writes the float 1.0, the
// same bytes as the float case. Expected strings that contain NUL are built with an explicit
// length, because a plain literal would stop at the first zero byte.
TEST_F(MemoryStreamTest, FixedWidthWritesInBothByteOrders) {
  const WriteCase cases[] = {
      {"put_u8", ScriptValue::from_int(0x1FF), "\xFF"},
      {"put_i8", ScriptValue::from_int(-128), "\x80"},
      {"put_u16be", ScriptValue::from_int(0x1234), "\x12\x34"},
      {"put_i16le", ScriptValue::from_int(-2), std::string("\xFE\xFF", 2)},
      {"put_u16le", ScriptValue::from_int(0xABCD), "\xCD\xAB"},
      {"put_i32be", ScriptValue::from_int(-2), "\xFF\xFF\xFF\xFE"},
      {"put_u32le", ScriptValue::from_int(0x01020304), "\x04\x03\x02\x01"},
      {"put_f32le", ScriptValue::from_float(1.0f), std::string("\x00\x00\x80\x3F", 4)},
      {"put_f32be", ScriptValue::from_float(1.0f), std::string("\x3F\x80\x00\x00", 4)},
      {"put_f32be", ScriptValue::from_int(1), std::string("\x3F\x80\x00\x00", 4)},
  };
  for (const auto& c : cases) {
    ScriptValue m = new_memory_stream();
    call(stream(m), c.member, {c.value});
    EXPECT_EQ(contents(m), c.bytes) << c.member;
  }
}

TEST_F(MemoryStreamTest, FloatsReadFromTheirBits) {
  // The first four bytes hold 1.0f big-endian. The last four, read little-endian, hold -1.5f.
  ScriptValue m = memory_with(std::string("\x3F\x80\x00\x00\x00\x00\xC0\xBF", 8));
  ScriptValue be = call(stream(m), "get_f32be");
  ScriptValue le = call(stream(m), "get_f32le");
  ASSERT_TRUE(be.is_float());
  EXPECT_EQ(be.float_bits(), 1.0f);
  EXPECT_EQ(le.float_bits(), -1.5f);
}

TEST_F(MemoryStreamTest, SixtyFourBitBigEndianRead) {
  ScriptValue m = memory_with("\x01\x02\x03\x04\x05\x06\x07\x08");
  // read_u64be packs the eight bytes with the first one most significant.
  EXPECT_EQ(stream(m).read_u64be(), 0x0102030405060708u);
}

TEST_F(MemoryStreamTest, ShortFixedWidthReadRaisesAndKeepsWhatCame) {
  ScriptValue m = memory_with("\xAB\xCD");
  // Only two of the four bytes exist. They land in the high half, the rest stays zero, and XRE1033
  // is raised. A following read_u8 at the end returns 0 and raises again.
  EXPECT_EQ(stream(m).read_u32be(), 0xABCD0000u);
  EXPECT_EQ(pending_key(), "XRE1033");
  clear_pending();
  EXPECT_EQ(stream(m).read_u8(), 0u);
  EXPECT_EQ(pending_key(), "XRE1033");
}

// Positions outside the block, past the end or before the start, read as
// the end of the data.
TEST_F(MemoryStreamTest, PositionsOutsideTheBlockReadNothing) {
  // All three pointer-family types are covered: a static host block read through a PointerStream,
  // a memory stream, and a string stream.
  static const char host_block[] = "hello";
  std::vector<std::pair<const char*, ScriptValue>> streams = {
      {"pointer", new_pointer_stream(host_block, 5)},
      {"memory", memory_with("hello")},
      {"string", new_string_stream(str("hello"))},
  };
  for (auto& [name, value] : streams) {
    // Position 5 is the exact end. The others lie past it or before the start. At each one, every
    // read form yields nothing, and available is 0 rather than negative.
    for (int64_t position : {5, 6, 1000000, -1, -1000}) {
      Stream& s = stream(value);
      s.seek(position);
      char buffer[8] = {};
      EXPECT_EQ(s.read(buffer, 8), 0u) << name << " at " << position;
      EXPECT_EQ(text(s.get_s(3)), "") << name << " at " << position;
      EXPECT_EQ(text(s.get_s(1)), "") << name << " at " << position;
      EXPECT_EQ(text(s.get_s_all()), "") << name << " at " << position;
      EXPECT_TRUE(s.eos()) << name << " at " << position;
      EXPECT_EQ(s.available(), 0) << name << " at " << position;
      ScriptValue slot;
      EXPECT_EQ(s.read_chars(&slot, 1), 0) << name << " at " << position;
    }
  }
}

TEST_F(MemoryStreamTest, BytesAddedByGrowthAreZero) {
  ScriptValue m = memory_with("abcdef");
  MemoryStream& ms = *as_memory_stream(m);
  // resize to 4 must zero bytes 1 to 3 rather than bring back "bcd" from the old buffer. The seek
  // to 7 and the write zero bytes 4 to 6 the same way, and the script resize to 10 zeroes bytes 8
  // and 9.
  ms.write("x", 1);  // at 0: the size becomes 1, "bcdef" stays in the buffer
  EXPECT_TRUE(ms.resize(4));
  EXPECT_EQ(contents(m), std::string("x\0\0\0", 4));
  ms.seek(7);
  ms.write("y", 1);
  EXPECT_EQ(contents(m), std::string("x\0\0\0\0\0\0y", 8));
  call(ms, "resize", {ScriptValue::from_int(10)}, memory_stream_members());
  EXPECT_EQ(contents(m), std::string("x\0\0\0\0\0\0y\0\0", 10));
}

TEST_F(MemoryStreamTest, BadCountsNeverAllocateHugely) {
  ScriptValue m = memory_with("abc");
  MemoryStream& ms = *as_memory_stream(m);
  // Each bad size returns false, raises XRE1020 and leaves "abc": -1, INT32_MIN, INT32_MAX (too
  // large to allocate here), and 2^40 (beyond 32 bits). Pour and get_s with a zero or negative
  // count do nothing and keep tell at 0.
  for (int64_t size : {int64_t{-1}, int64_t{INT32_MIN}, int64_t{INT32_MAX}, int64_t{1} << 40}) {
    EXPECT_FALSE(ms.resize(size)) << size;
    EXPECT_EQ(pending_key(), "XRE1020") << size;
    clear_pending();
    EXPECT_EQ(contents(m), "abc");
  }
  ScriptValue source = memory_with("0123456789");
  for (int32_t n : {0, -1, INT32_MIN}) {
    EXPECT_EQ(ms.pour(stream(source), n), 0u);
    EXPECT_EQ(text(ms.get_s(n)), "");
    EXPECT_EQ(ms.tell(), 0);
  }
  ms.seek(3);
  // A pour of INT32_MAX copies only the 10 bytes the source holds. The capacity check confirms
  // storage grew for those bytes, not for the count asked.
  EXPECT_EQ(ms.pour(stream(source), INT32_MAX), 10u);
  EXPECT_EQ(contents(m), "abc0123456789");
  EXPECT_LT(ms.capacity(), 1u << 20) << "room for what came, not for the count asked";
  ms.seek(0);
  EXPECT_EQ(text(ms.get_s(INT32_MAX)), "abc0123456789");
  // The base pour (into a stream that is not a MemoryStream) is bounded too.
  ScriptValue pointer = new_pointer_stream("xyz", 3);
  ScriptValue memory = memory_with("data");
  // A PointerStream has no write, so the base pour stops with 0 copied and XRE1015 pending.
  EXPECT_EQ(stream(pointer).pour(stream(memory), INT32_MAX), 0u) << "a PointerStream cannot be written";
  EXPECT_EQ(pending_key(), "XRE1015");
  clear_pending();
}

TEST_F(MemoryStreamTest, PouringFromItselfCopiesThroughATemporary) {
  ScriptValue m = memory_with("abcdef");
  MemoryStream& ms = *as_memory_stream(m);
  // Reading 3 bytes from position 0 moves the position to 3, and the temporary copy is written
  // there. That gives "abcabc" with tell 6. After seek(0), pour_all reads all six bytes, then
  // writes them at 6.
  EXPECT_EQ(ms.pour(ms, 3), 3u);
  EXPECT_EQ(contents(m), "abcabc");
  EXPECT_EQ(ms.tell(), 6);
  ms.seek(0);
  EXPECT_EQ(ms.pour_all(ms), 6u);
  EXPECT_EQ(contents(m), "abcabcabcabc");
}

TEST_F(MemoryStreamTest, PourAllCopiesEverythingInPlace) {
  std::string data(25000, '\0');
  // Byte i is i*7 cut to a char. pour_all at position 6 lands after "prefix", leaving tell at
  // 25006. The partial pour then copies source bytes 100 to 149.
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  ScriptValue source = new_pointer_stream(data.data(), static_cast<uint32_t>(data.size()));
  ScriptValue m = memory_with("prefix");
  stream(m).seek(6);
  EXPECT_EQ(call(stream(m), "pour_all", {source}).as_int(), 25000);
  EXPECT_EQ(contents(m), "prefix" + data);
  EXPECT_EQ(stream(m).tell(), 25006);
  stream(source).seek(100);
  ScriptValue partial = new_memory_stream();
  EXPECT_EQ(call(stream(partial), "pour", {source, ScriptValue::from_int(50)}).as_int(), 50);
  EXPECT_EQ(contents(partial), data.substr(100, 50));
}

TEST_F(MemoryStreamTest, ToStringIsKeptAndClearKeepsTheBuffer) {
  ScriptValue m = memory_with("some text that is long");
  MemoryStream& ms = *as_memory_stream(m);
  // to_s gives a separate string. Clearing afterwards sets size and position to 0 and keeps the
  // capacity, while the earlier string stays intact.
  ScriptValue first = ms.to_s();
  EXPECT_EQ(text(first), "some text that is long");
  uint32_t capacity = ms.capacity();
  ms.clear();
  EXPECT_EQ(ms.size(), 0);
  EXPECT_EQ(ms.tell(), 0);
  EXPECT_EQ(ms.capacity(), capacity);
  EXPECT_EQ(text(first), "some text that is long") << "an earlier to_s is its own string";
  EXPECT_EQ(text(call(ms, "to_s", {}, memory_stream_members())), "");
}

TEST_F(MemoryStreamTest, StringStreamReadsCharactersOfItsText) {
  // Under Shift_JIS, get_s counts characters, not bytes. Two characters are the two 2-byte
  // sequences, 4 bytes in all. to_s still returns the whole text whatever the position.
  use_shift_jis();
  ScriptValue s =
      new_string_stream(str("\x82\xA0\x82\xA2"
                            "a"));
  EXPECT_EQ(text(call(stream(s), "get_s", {ScriptValue::from_int(2)})), "\x82\xA0\x82\xA2");
  EXPECT_EQ(text(call(stream(s), "get_s_all")), "a");
  EXPECT_TRUE(call(stream(s), "eos").truthy());
  EXPECT_EQ(stream(s).tell(), stream(s).size());
  EXPECT_EQ(stream(s).available(), 0);
  EXPECT_EQ(text(call(stream(s), "to_s", {}, string_stream_members())),
            "\x82\xA0\x82\xA2"
            "a");
}

TEST_F(MemoryStreamTest, StringStreamOfNothingIsEmpty) {
  // null, undefined and false each make an empty string stream.
  for (const ScriptValue& v : {null_value, undefined_value, ScriptValue::from_bool(false)}) {
    ScriptValue s = new_string_stream(v);
    EXPECT_EQ(stream(s).size(), 0);
    EXPECT_TRUE(stream(s).eos());
    EXPECT_EQ(text(static_cast<StringStream&>(stream(s)).to_s()), "");
  }
  // A small string keeps its bytes inside the stream's own value.
  ScriptValue s = new_string_stream(str("ab"));
  EXPECT_EQ(text(stream(s).get_s_all()), "ab");
}

TEST_F(MemoryStreamTest, ReadOnlyStreamsRefuseWrites) {
  // Writes to a pointer stream or a string stream return 0, raise XRE1015 and leave the contents
  // as they were.
  ScriptValue streams[] = {new_pointer_stream("abc", 3), new_string_stream(str("abc"))};
  for (const ScriptValue& v : streams) {
    EXPECT_EQ(stream(v).write("x", 1), 0u);
    EXPECT_EQ(pending_key(), "XRE1015");
    clear_pending();
    EXPECT_EQ(text(stream(v).get_s_all()), "abc") << "unchanged";
  }
}

TEST_F(MemoryStreamTest, NullHostBlockReadsAsEmpty) {
  // A null block with a stated size of 100 still reports size 0 and sits at its end.
  ScriptValue p = new_pointer_stream(nullptr, 100);
  EXPECT_EQ(stream(p).size(), 0);
  EXPECT_TRUE(stream(p).eos());
}

TEST_F(MemoryStreamTest, CharactersWalkInPlaceAndStopAtTheEnd) {
  ScriptValue s = new_string_stream(str("h\xC3\xA9llo\xE2\x82"));  // é, then a cut-off 3-byte lead
  Stream& st = stream(s);
  // get_s(2) returns "h" and the two-byte é. After that, read_chars asked for 5 gets 4 characters:
  // l, l, o, and the cut-off lead with its two bytes.
  EXPECT_EQ(text(st.get_s(2)), "h\xC3\xA9");
  ScriptValue slots[5];
  EXPECT_EQ(st.read_chars(slots, 5), 4);
  EXPECT_EQ(text(slots[0]), "l");
  EXPECT_EQ(text(slots[3]), "\xE2\x82") << "only the bytes that were there";
  EXPECT_TRUE(st.eos());
  st.seek(0);
  EXPECT_EQ(text(st.get_s(100)), "h\xC3\xA9llo\xE2\x82");
}

TEST_F(MemoryStreamTest, SkipsAByteOrderMarkOnly) {
  // The literal is split so the "A" is not read as part of the "\xBF" escape. Only the exact
  // three-byte mark is skipped. Text without it, a two-byte prefix, empty input, or a different
  // third byte all leave the position at 0.
  ScriptValue with = memory_with(
      "\xEF\xBB\xBF"
      "A");
  skip_utf8_bom(stream(with));
  EXPECT_EQ(stream(with).tell(), 3);
  for (const char* other : {"ABCD", "\xEF\xBB", "", "\xEF\xBB\xBE"}) {
    ScriptValue without = memory_with(other);
    skip_utf8_bom(stream(without));
    EXPECT_EQ(stream(without).tell(), 0) << other;
  }
}

TEST_F(MemoryStreamTest, PrintWritesTheTextOfValues) {
  ScriptValue m = new_memory_stream();
  // print writes each value's text: -12, " x ", true and null. println adds "\n" after its value.
  call(stream(m), "print", {ScriptValue::from_int(-12)});
  call(stream(m), "print", {str(" x ")});
  call(stream(m), "println", {ScriptValue::from_bool(true)});
  call(stream(m), "print", {null_value});
  EXPECT_EQ(contents(m), "-12 x true\nnull");
}

TEST_F(MemoryStreamTest, StreamValuesFindTheirNativeObject) {
  ScriptValue m = new_memory_stream();
  NativeObject* native = as_native_object(m);
  ASSERT_NE(native, nullptr);
  // The header field lies NativeObject::HEADER_OFFSET bytes from the object's start. as_stream
  // gives null for an int and for a string, and as_memory_stream gives null for a string stream.
  EXPECT_EQ(reinterpret_cast<char*>(&native->header) - reinterpret_cast<char*>(native),
            static_cast<std::ptrdiff_t>(NativeObject::HEADER_OFFSET));
  EXPECT_EQ(as_memory_stream(m), native);
  EXPECT_EQ(as_stream(ScriptValue::from_int(3)), nullptr);
  EXPECT_EQ(as_stream(str("a longer string")), nullptr);
  EXPECT_EQ(as_memory_stream(new_string_stream(str("abc"))), nullptr);
}

TEST_F(MemoryStreamTest, DroppedStreamsAreFreed) {
  new_memory_stream();  // the classes exist from here on
  new_string_stream(null_value);
  // The baseline is taken after a full collection, so only objects made inside the block can raise
  // the count. Those objects are a large memory stream with its to_s string, and a string stream
  // over heap text.
  full_gc();
  uint32_t before = runtime().objects.object_count();
  {
    ScriptValue m = memory_with(std::string(5000, 'q'));
    as_memory_stream(m)->to_s();
    ScriptValue s = new_string_stream(str("a text long enough for the heap"));
  }
  full_gc();
  EXPECT_LE(runtime().objects.object_count(), before);
}

}  // namespace
