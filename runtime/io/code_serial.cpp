// Code units in the serialised format: the header, the instruction words,
// the record tables field by field, the once-slot count and the value
// tables. A unit read back is verified before it is finished.
#include <type_traits>
#include <vector>

#include "runtime/code/code.h"
#include "runtime/code/code_record_tables.h"
#include "runtime/code/code_verifier.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/io/stream.h"
#include "runtime/io/value_serializer.h"

namespace {
constexpr uint8_t code_header[7] = {'y', 'l', 'o', 2, 0, 0, 0};
// Words of code are read in blocks of this many, so a huge declared count
// costs memory only as the words arrive. The block is on the native stack,
// small beside the guard's reserve, as the string reader's is.
constexpr uint32_t word_block = 512;

// The file-scope ClassRecord that finishing appends is rebuilt by finishing
// again, so it is not written.
int32_t written_class_count(const Code& code) {
  return code.scopes.count > 1 && code.classes.count > 0 ? code.classes.count - 1 : code.classes.count;
}

bool fits_u16(int32_t n) { return n >= 0 && n <= 0xFFFF; }
}  // namespace

// One serialised field, as wide as its C++ type.
template <class Field>
void ValueSerializer::write_field(Field value) {
  if constexpr (sizeof(Field) == 1)
    write_u8(value);
  else if constexpr (sizeof(Field) == 2)
    write_u16(value);
  else
    write_u32(value);
}

template <class Field>
bool ValueSerializer::read_field(Field& value) {
  uint32_t read = 0;
  bool ok = sizeof(Field) == 1 ? read_u8(read) : sizeof(Field) == 2 ? read_u16(read) : read_u32(read);
  value = Field(read);
  return ok;
}

void ValueSerializer::write_code(const Code& code) {
  int32_t classes = written_class_count(code);
  if (!fits_u16(code.scopes.count) || !fits_u16(classes) || !fits_u16(code.functions.count) ||
      !fits_u16(code.handlers.count) || !fits_u16(code.lines.count) || !fits_u16(code.once_values.count) ||
      !fits_u16(code.identifiers.count) || !fits_u16(code.values.count)) {
    raise_error("RuntimeError", "XRE1008", {{"object", ScriptValue::from_object(const_cast<Code*>(&code))}});
    return;
  }
  write_u8(SERIAL_CODE);
  for (uint8_t b : code_header) write_u8(b);
  write_u32(uint32_t(code.code.count));
  const auto* words = code.code.as<uint16_t>();
  for (int32_t i = 0; i < code.code.count; ++i) write_u16(words[i]);
  for_each_record_table(code, [&](const PodArray& table, auto* kind) {
    using Record = std::remove_pointer_t<decltype(kind)>;
    int32_t count = std::is_same_v<Record, ClassRecord> ? classes : table.count;
    write_u16(uint32_t(count));
    all_records<Record>(table, count, [&](Record r, int32_t) {
      record_fields(r, [&](auto field) { write_field(field); });
      return true;
    });
    return true;
  });
  write_u16(uint32_t(code.once_values.count));
  write_value(code.source_name);
  write_u16(uint32_t(code.identifiers.count));
  for (int32_t i = 0; i < code.identifiers.count; ++i) write_value(code.identifiers[i]);
  write_u16(uint32_t(code.values.count));
  for (int32_t i = 0; i < code.values.count; ++i) write_value(code.values[i]);
  write_value(code.extra);
}

// The header is as lenient as units in the field need: "ylo", then version 2
// or a zero fifth byte. It comes in one read, and a header cut short is as
// malformed as a wrong one; past it, a short read is a read past the end.
ScriptValue ValueSerializer::read_code() {
  ScriptValue unit = new_code();
  Code* code = Code::of(unit);
  remember_value(unit);
  uint8_t header[7] = {};
  bool whole = stream_.read_some(header, sizeof header) == sizeof header;
  if (!whole || header[0] != 'y' || header[1] != 'l' || header[2] != 'o' || (header[3] != 2 && header[4] != 0)) {
    fail();
    return undefined_value;
  }
  uint32_t word_count;
  if (!read_u32(word_count)) return undefined_value;
  std::vector<uint16_t> words;
  uint8_t block[word_block * 2];
  for (uint32_t done = 0; done < word_count;) {
    uint32_t n = word_count - done < word_block ? word_count - done : word_block;
    if (!read_bytes(block, std::size_t(n) * 2)) return undefined_value;
    for (uint32_t i = 0; i < n; ++i) words.push_back(uint16_t(block[2 * i] << 8 | block[2 * i + 1]));
    done += n;
  }
  code->code.assign(words.data(), int32_t(words.size()));
  bool ok = for_each_record_table(*code, [&](PodArray& table, auto* kind) {
    using Record = std::remove_pointer_t<decltype(kind)>;
    uint32_t count;
    if (!read_u16(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      Record r{};
      bool whole = true;
      record_fields(r, [&](auto& field) { whole = whole && read_field(field); });
      if (!whole) return false;
      table.push_back(&r);
    }
    return true;
  });
  uint32_t once_count;
  if (!ok || !read_u16(once_count)) return undefined_value;
  code->once_values.init_undefined(int32_t(once_count));
  code->source_name = read_value();
  uint32_t count;
  if (failed() || !read_u16(count)) return undefined_value;
  for (uint32_t i = 0; i < count && !failed(); ++i) {
    ScriptValue name = read_value();
    code->identifiers.push_back(name.is_string() ? identifier_from_string(name) : name);
  }
  if (failed() || !read_u16(count)) return undefined_value;
  for (uint32_t i = 0; i < count && !failed(); ++i) code->values.push_back(read_value());
  code->extra = read_value();
  if (failed()) return undefined_value;
  if (code->functions.count == 0 || !verify_code(*code)) {
    fail();
    return undefined_value;
  }
  code->finish();
  return unit;
}
