/*
 * Builds the tables of native functions behind the script members of streams: one table that every
 * stream shares, and small tables that the memory and string stream classes add, each exposed as a
 * span. Each entry pairs a script name and an argument count with a function that takes the stream
 * and an argument array. The binary put and get members differ only in byte width, byte order and
 * how a 32-bit pattern becomes or leaves a script value, so macros build them from the stream's
 * unsigned readers and writers. Block iteration over a stream and the narrowing of 64-bit offsets
 * to Ints are also here.
 */
#include "runtime/io/stream_members.h"

#include <bit>

#include "runtime/io/memory_stream.h"
#include "runtime/vm/arguments_format.h"
#include "runtime/io/string_stream.h"
#include "runtime/text/string_value.h"

namespace {

// The bits are reinterpreted as signed, so a read word of 0xFFFFFFFF becomes the Int -1, not
// 4294967295.
ScriptValue int_value(uint32_t bits) { return ScriptValue::from_int(static_cast<int32_t>(bits)); }
// The read word becomes the Float's bit pattern unchanged; no numeric conversion takes place.
ScriptValue float_value(uint32_t bits) { return ScriptValue::make_bits(TYPE_FLOAT, bits); }
// A negative Int becomes its two's-complement pattern: put_i32be(-1) and put_u32be(-1) both pass
// 0xFFFFFFFF to the writer.
uint32_t int_bits(const ScriptValue& value) { return static_cast<uint32_t>(value.as_int()); }
// An Int where a Float was asked for is widened, as arithmetic would.
uint32_t float_bits(const ScriptValue& value) {
  // For example, the Int 3 given to put_f32be is written as the pattern of 3.0f, 0x40400000.
  float f = value.is_float() ? value.float_bits() : static_cast<float>(value.as_int());
  return std::bit_cast<uint32_t>(f);
}
// Counts arrive as Ints; a negative one asks for nothing.
int64_t count_of(const ScriptValue& value) { return value.as_int(); }

// Writes the string's raw bytes directly, whereas print and println go through write_text_of.
ScriptValue put_s(Stream& self, const ScriptValue* args) {
  StringBytes text(args[0]);
  self.write(text.data(), text.size());
  return null_value;
}
ScriptValue print(Stream& self, const ScriptValue* args) {
  self.write_text_of(args[0]);
  return null_value;
}
// Writes the same text as print, followed by one newline byte.
ScriptValue println(Stream& self, const ScriptValue* args) {
  self.write_text_of(args[0]);
  self.write("\n", 1);
  return null_value;
}
ScriptValue pour(Stream& self, const ScriptValue* args) {
  Stream* source = as_stream(args[0]);
  // An argument that is not a stream moves nothing and answers 0; the moved count is narrowed like
  // any offset.
  return source ? stream_offset_value(static_cast<int64_t>(self.pour(*source, count_of(args[1])))) : int_value(0);
}
ScriptValue pour_all(Stream& self, const ScriptValue* args) {
  Stream* source = as_stream(args[0]);
  return source ? stream_offset_value(static_cast<int64_t>(self.pour_all(*source))) : int_value(0);
}

}  // namespace

void stream_printf(Stream& self, const ScriptValue& format, const ScriptValue& arguments) {
  ScriptValue text = format_with_arguments(format, arguments);
  self.write_text_of(text);
}

namespace {

// The signed and unsigned put variants share a writer because the sign matters only when reading.
// get_i8 and get_i16 sign-extend through int8_t and int16_t, so the byte 0xFF reads as -1 there
// but as 255 through get_u8. The 32-bit signed and unsigned gets are identical because int_value
// already reads 32 bits as signed.
constexpr StreamMember STREAM_MEMBERS[] = {
    {"get_s", 1, [](Stream& s, const ScriptValue* a) { return s.get_s(a[0].as_int()); }},
    {"get_s_all", 0, [](Stream& s, const ScriptValue*) { return s.get_s_all(); }},
    {"put_s", 1, put_s},
    {"print", 1, print},
    {"println", 1, println},
    {"seek", 1,
     [](Stream& s, const ScriptValue* a) {
       s.seek(a[0].as_int());
       return null_value;
     }},
    {"tell", 0, [](Stream& s, const ScriptValue*) { return stream_offset_value(s.tell()); }},
    {"pour", 2, pour},
    {"pour_all", 1, pour_all},
    {"size", 0, [](Stream& s, const ScriptValue*) { return stream_offset_value(s.size()); }},
    {"close", 0,
     [](Stream& s, const ScriptValue*) {
       s.close();
       return null_value;
     }},
    {"flush", 0,
     [](Stream& s, const ScriptValue*) {
       s.flush();
       return null_value;
     }},
    {"eos", 0, [](Stream& s, const ScriptValue*) { return ScriptValue::from_bool(s.eos()); }},
#define PUT_MEMBER(name, writer, bits_of)          \
  {                                                \
    name, 1, [](Stream& s, const ScriptValue* a) { \
      s.writer(bits_of(a[0]));                     \
      return null_value;                           \
    }                                              \
  }
    PUT_MEMBER("put_i8", write_u8, int_bits),
    PUT_MEMBER("put_u8", write_u8, int_bits),
    PUT_MEMBER("put_i16be", write_u16be, int_bits),
    PUT_MEMBER("put_u16be", write_u16be, int_bits),
    PUT_MEMBER("put_i16le", write_u16le, int_bits),
    PUT_MEMBER("put_u16le", write_u16le, int_bits),
    PUT_MEMBER("put_i32be", write_u32be, int_bits),
    PUT_MEMBER("put_u32be", write_u32be, int_bits),
    PUT_MEMBER("put_i32le", write_u32le, int_bits),
    PUT_MEMBER("put_u32le", write_u32le, int_bits),
    PUT_MEMBER("put_f32be", write_u32be, float_bits),
    PUT_MEMBER("put_f32le", write_u32le, float_bits),
#undef PUT_MEMBER
#define GET_MEMBER(name, expression)                                  \
  {                                                                   \
    name, 0, [](Stream& s, const ScriptValue*) { return expression; } \
  }
    GET_MEMBER("get_u8", int_value(s.read_u8())),
    GET_MEMBER("get_i8", int_value(static_cast<uint32_t>(static_cast<int8_t>(s.read_u8())))),
    GET_MEMBER("get_u16be", int_value(s.read_u16be())),
    GET_MEMBER("get_u16le", int_value(s.read_u16le())),
    GET_MEMBER("get_i16be", int_value(static_cast<uint32_t>(static_cast<int16_t>(s.read_u16be())))),
    GET_MEMBER("get_i16le", int_value(static_cast<uint32_t>(static_cast<int16_t>(s.read_u16le())))),
    GET_MEMBER("get_u32be", int_value(s.read_u32be())),
    GET_MEMBER("get_u32le", int_value(s.read_u32le())),
    GET_MEMBER("get_i32be", int_value(s.read_u32be())),
    GET_MEMBER("get_i32le", int_value(s.read_u32le())),
    GET_MEMBER("get_f32be", float_value(s.read_u32be())),
    GET_MEMBER("get_f32le", float_value(s.read_u32le())),
#undef GET_MEMBER
};

// The unchecked casts hold only because these entries are attached to MemoryStream alone; on any
// other stream they would be wrong.
constexpr StreamMember MEMORY_STREAM_MEMBERS[] = {
    {"to_s", 0, [](Stream& s, const ScriptValue*) { return static_cast<MemoryStream&>(s).to_s(); }},
    {"resize", 1,
     [](Stream& s, const ScriptValue* a) {
       static_cast<MemoryStream&>(s).resize(a[0].as_int());
       return null_value;
     }},
};

// to_s answers the kept string itself, not a copy of the bytes read so far.
constexpr StreamMember STRING_STREAM_MEMBERS[] = {
    {"to_s", 0, [](Stream& s, const ScriptValue*) { return static_cast<StringStream&>(s).to_s(); }},
};

}  // namespace

// Each span covers a static array, so it stays valid for the whole run.
std::span<const StreamMember> stream_members() { return STREAM_MEMBERS; }
std::span<const StreamMember> memory_stream_members() { return MEMORY_STREAM_MEMBERS; }
std::span<const StreamMember> string_stream_members() { return STRING_STREAM_MEMBERS; }

// The first step yields the stream itself as both results, so the loop body sees the stream.
IterationResults stream_block_first(Stream& self) { return IterationResults(self.value(), self.value()); }

// The second step closes the stream and ends the loop, so the body runs exactly once.
IterationResults stream_block_next(Stream& self) {
  self.close();
  return IterationResults(null_value, null_value);
}

// Leaving the loop early closes the stream as well.
void stream_block_break(Stream& self) { self.close(); }

// Only the low 32 bits survive: the offset 0x100000005 becomes the Int 5, and 0xFFFFFFFF becomes
// -1.
ScriptValue stream_offset_value(int64_t offset) { return int_value(static_cast<uint32_t>(offset)); }
