// The writing half of the value serialiser, and the parts both halves share.
#include "runtime/io/value_serializer.h"

#include "runtime/library/array.h"
#include "runtime/code/code.h"
#include "runtime/library/container_text.h"
#include "runtime/library/container_hooks.h"
#include "runtime/vm/error.h"
#include "runtime/iteration/for_each.h"
#include "runtime/vm/interpreter.h"
#include "runtime/library/map.h"
#include "runtime/io/serial_objects.h"
#include "runtime/io/stream.h"
#include "runtime/text/string_value.h"
#include "runtime/library/values.h"

// stream_value_ holds the stream as a script value for as long as the serializer lives.
ValueSerializer::ValueSerializer(Stream& stream) : stream_(stream), stream_value_(stream.value()) {}

ValueSerializer::~ValueSerializer() {
  written_values_.clear();
  values_.clear();
}

void ValueSerializer::serialize(const ScriptValue& value) {
  // Clearing both the identity map and the keep-alive array makes the indices of each call count
  // from 0, so a reader must likewise start a fresh index table.
  written_.clear();
  written_values_.clear();
  depth_ = 0;
  write_value(value);
}

// Big-endian by shifts, whatever the host's byte order.
void ValueSerializer::write_u8(uint32_t v) {
  uint8_t b = uint8_t(v);
  stream_.write(&b, 1);
}
void ValueSerializer::write_u16(uint32_t v) {
  uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  stream_.write(b, 2);
}
void ValueSerializer::write_u32(uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  stream_.write(b, 4);
}

int64_t ValueSerializer::find_written(const ScriptValue& value) {
  SerialIdentity key{value.type(), value.payload};
  // A new entry takes the map's size before insertion as its index, so the first object met gets 0
  // and the second 1, in the same pre-order in which the reader assigns indices with
  // remember_value; a repeated value answers its stored index.
  auto [at, inserted] = written_.try_emplace(key, uint32_t(written_.size()));
  if (!inserted) return at->second;
  written_values_.push_back(value);
  return -1;
}

void ValueSerializer::write_string(const ScriptValue& value) {
  StringBytes text(value);
  // Only the one-byte-per-character forms are written. The count is the byte count from
  // StringBytes.
  write_u8(is_identifier_form(value) ? SERIAL_IDENTIFIER : SERIAL_STRING);
  write_u32(text.size());
  stream_.write(text.data(), text.size());
}

// Scalars go inline; everything else is indexed when first met and written
// as a back reference afterwards, so shared and cyclic graphs terminate.
void ValueSerializer::write_value(const ScriptValue& value) {
  switch (value.type()) {
    case TYPE_NULL:
      write_u8(SERIAL_NULL);
      return;
    case TYPE_UNDEFINED:
      write_u8(SERIAL_UNDEFINED);
      return;
    case TYPE_FALSE:
      write_u8(SERIAL_FALSE);
      return;
    case TYPE_TRUE:
      write_u8(SERIAL_TRUE);
      return;
    case TYPE_INT:
      write_u8(SERIAL_INT);
      // Only the low 32 bits of the payload are written, big-endian; for example, -1 becomes FF FF
      // FF FF.
      write_u32(uint32_t(value.payload));
      return;
    case TYPE_FLOAT:
      write_u8(SERIAL_FLOAT);
      write_u32(uint32_t(value.payload));
      return;
    default:
      break;
  }
  // Strings are indexed too, so a repeated string is written once and then referred to by index;
  // the scalars above never take an index.
  if (int64_t index = find_written(value); index >= 0) {
    write_u8(SERIAL_BACK_REFERENCE);
    write_u32(uint32_t(index));
    return;
  }
  if (value.is_string()) {
    write_string(value);
    return;
  }
  if (native_recursion_refused()) return;
  if (++depth_ > SERIAL_MAX_DEPTH) {
    // The decrement at the end is skipped by this return, so depth is restored here.
    --depth_;
    // Only the beginning: the whole text of a value this deep may be huge.
    raise_error("RuntimeError", "XRE1008", {{"object", string_value_of(short_text_of(value, MESSAGE_VALUE_TEXT))}});
    return;
  }
  if (Array* array = array_of(value)) {
    write_u8(SERIAL_ARRAY);
    write_u32(uint32_t(array->length()));
    // Elements are read afresh each time: writing may run script code.
    for (int32_t i = 0; i < array->length() && !script_error_pending(); ++i) {
      ScriptValue element = array->elements[i];
      write_value(element);
    }
  } else if (value.type() == TYPE_VALUES) {
    auto* cell = static_cast<Values*>(value.object());
    ScriptValue head = cell->head, tail = cell->tail;
    write_u8(SERIAL_VALUES);
    write_value(head);
    write_value(tail);
  } else if (Map* map = map_of(value)) {
    write_u8(SERIAL_MAP);
    write_u32(map->size());
    ForEach2 loop;
    bool ok;
    loop.start_map(value, ok);
    for (bool first = true; loop.next(first) && !script_error_pending(); first = false) {
      write_value(loop.key);
      write_value(loop.value);
    }
    loop.finish();
  } else if (const Code* code = Code::of(value)) {
    write_code(*code);
  } else if (ScriptValue path = object_name_list(value); array_of(path)->length() > 0) {
    write_u8(SERIAL_NAMED_OBJECT);
    write_value(path);
  } else {
    write_u8(SERIAL_INSTANCE);
    // The class comes before the data, so the reader can create the instance before reading the
    // data into it.
    write_value(class_of(value)->value());
    write_value(default_serial_save(value));
  }
  --depth_;
}

void serialize_value(Stream& stream, const ScriptValue& value) {
  // A fresh serializer per call means indices never carry over from one call to the next.
  ValueSerializer serializer(stream);
  serializer.serialize(value);
}

ScriptValue deserialize_value(Stream& stream) {
  ValueSerializer serializer(stream);
  return serializer.deserialize();
}
