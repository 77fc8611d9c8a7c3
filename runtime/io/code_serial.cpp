// Code units in the serialised format: the header, the instruction words,
// the record tables field by field, the once-slot count and the value
// tables. A unit read back is verified before it is finished.
#include <vector>

#include "runtime/code/code.h"
#include "runtime/code/code_verifier.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/io/stream.h"
#include "runtime/io/value_serializer.h"

namespace {
constexpr uint8_t code_header[7] = {'y', 'l', 'o', 2, 0, 0, 0};
constexpr uint32_t word_block = 4096;

// Words of code are read in blocks, so a huge declared count costs memory
// only as the words arrive.
template <class Record, class ReadFn>
bool read_records(ValueSerializer& s, PodArray& table, ReadFn read_one) {
    uint32_t count;
    if (!s.read_u16(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        Record r{};
        if (!read_one(r)) return false;
        table.push_back(&r);
    }
    return true;
}

// The file-scope ClassRecord that finishing appends is rebuilt by finishing
// again, so it is not written.
int32_t written_class_count(const Code& code) {
    return code.scopes.count > 1 && code.classes.count > 0 ? code.classes.count - 1 : code.classes.count;
}

bool fits_u16(int32_t n) { return n >= 0 && n <= 0xFFFF; }
}  // namespace

void ValueSerializer::write_scope_record(const void* record) {
    const auto* r = static_cast<const ScopeRecord*>(record);
    write_u32(r->position);
    write_u8(r->kind);
    write_u8(r->flags);
    write_u16(r->variable_names);
    write_u16(r->register_offset);
    write_u16(r->variable_count);
}

bool ValueSerializer::read_scope_record(void* record) {
    auto* r = static_cast<ScopeRecord*>(record);
    uint32_t position, kind, flags, names, offset, count;
    if (!read_u32(position) || !read_u8(kind) || !read_u8(flags) || !read_u16(names) || !read_u16(offset) ||
        !read_u16(count))
        return false;
    r->position = position;
    r->kind = uint8_t(kind);
    r->flags = uint8_t(flags);
    r->variable_names = uint16_t(names);
    r->register_offset = uint16_t(offset);
    r->variable_count = uint16_t(count);
    return true;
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
    write_u16(uint32_t(code.scopes.count));
    for (int32_t i = 0; i < code.scopes.count; ++i) write_scope_record(code.scopes.as<ScopeRecord>() + i);
    write_u16(uint32_t(classes));
    for (int32_t i = 0; i < classes; ++i) {
        const ClassRecord& c = code.classes.as<ClassRecord>()[i];
        write_scope_record(&c);
        write_u16(c.instance_variable_count);
        write_u16(c.instance_variable_names);
        write_u16(c.generator_data);
        write_u8(c.base_count);
    }
    write_u16(uint32_t(code.functions.count));
    for (int32_t i = 0; i < code.functions.count; ++i) {
        const FunctionRecord& f = code.functions.as<FunctionRecord>()[i];
        write_scope_record(&f);
        write_u16(f.generator_data);
        write_u16(f.frame_size);
        write_u16(f.name);
        write_u8(f.min_params);
        write_u8(f.max_params);
    }
    write_u16(uint32_t(code.handlers.count));
    for (int32_t i = 0; i < code.handlers.count; ++i) {
        const HandlerRecord& h = code.handlers.as<HandlerRecord>()[i];
        write_u32(h.catch_position);
        write_u32(h.finally_position);
        write_u32(h.end_position);
    }
    write_u16(uint32_t(code.lines.count));
    for (int32_t i = 0; i < code.lines.count; ++i) {
        const LineRecord& l = code.lines.as<LineRecord>()[i];
        write_u32(l.position);
        write_u16(l.line);
    }
    write_u16(uint32_t(code.once_values.count));
    write_value(code.source_name);
    write_u16(uint32_t(code.identifiers.count));
    for (int32_t i = 0; i < code.identifiers.count; ++i) write_value(code.identifiers[i]);
    write_u16(uint32_t(code.values.count));
    for (int32_t i = 0; i < code.values.count; ++i) write_value(code.values[i]);
    write_value(code.extra);
}

// The header is as lenient as units in the field need: "ylo", then version 2
// or a zero fifth byte.
ScriptValue ValueSerializer::read_code() {
    ScriptValue unit = new_code();
    Code* code = Code::of(unit);
    remember_value(unit);
    uint8_t header[7];
    if (!read_bytes(header, sizeof header)) return undefined_value;
    if (header[0] != 'y' || header[1] != 'l' || header[2] != 'o' || (header[3] != 2 && header[4] != 0)) {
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
    bool ok = read_records<ScopeRecord>(*this, code->scopes, [&](ScopeRecord& r) { return read_scope_record(&r); }) &&
              read_records<ClassRecord>(*this, code->classes, [&](ClassRecord& r) {
                  uint32_t count, names, generator, bases;
                  if (!read_scope_record(&r) || !read_u16(count) || !read_u16(names) || !read_u16(generator) ||
                      !read_u8(bases))
                      return false;
                  r.instance_variable_count = uint16_t(count);
                  r.instance_variable_names = uint16_t(names);
                  r.generator_data = uint16_t(generator);
                  r.base_count = uint8_t(bases);
                  return true;
              }) &&
              read_records<FunctionRecord>(*this, code->functions, [&](FunctionRecord& r) {
                  uint32_t generator, frame, name, min, max;
                  if (!read_scope_record(&r) || !read_u16(generator) || !read_u16(frame) || !read_u16(name) ||
                      !read_u8(min) || !read_u8(max))
                      return false;
                  r.generator_data = uint16_t(generator);
                  r.frame_size = uint16_t(frame);
                  r.name = uint16_t(name);
                  r.min_params = uint8_t(min);
                  r.max_params = uint8_t(max);
                  return true;
              }) &&
              read_records<HandlerRecord>(*this, code->handlers, [&](HandlerRecord& r) {
                  return read_u32(r.catch_position) && read_u32(r.finally_position) && read_u32(r.end_position);
              }) &&
              read_records<LineRecord>(*this, code->lines, [&](LineRecord& r) {
                  uint32_t line;
                  if (!read_u32(r.position) || !read_u16(line)) return false;
                  r.line = uint16_t(line);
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
