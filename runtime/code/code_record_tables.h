// The record tables of a code unit as data: each record kind's fields in the
// order the serialised form stores them, and the tables in the order a unit
// lists them. The serialiser writes and reads through these lists and the
// verifier checks every table through them, so a field or a table added to
// a unit is added here once.
#pragma once
#include <cstdint>

#include "runtime/code/code_records.h"
#include "runtime/core/pod_array.h"

// Calls `field` on each serialised field of the record, in order. A field's
// C++ type is its width in the serialised form (8, 16 or 32 bits).
template <class Field>
void record_fields(ScopeRecord& r, Field&& field) {
  field(r.position);
  field(r.kind);
  field(r.flags);
  field(r.variable_names);
  field(r.register_offset);
  field(r.variable_count);
}
template <class Field>
void record_fields(ClassRecord& r, Field&& field) {
  record_fields(static_cast<ScopeRecord&>(r), field);
  field(r.instance_variable_count);
  field(r.instance_variable_names);
  field(r.generator_data);
  field(r.base_count);
}
template <class Field>
void record_fields(FunctionRecord& r, Field&& field) {
  record_fields(static_cast<ScopeRecord&>(r), field);
  field(r.generator_data);
  field(r.frame_size);
  field(r.name);
  field(r.min_params);
  field(r.max_params);
}
template <class Field>
void record_fields(HandlerRecord& r, Field&& field) {
  field(r.catch_position);
  field(r.finally_position);
  field(r.end_position);
}
template <class Field>
void record_fields(LineRecord& r, Field&& field) {
  field(r.position);
  field(r.line);
}

// Calls `table(records, (Record*)nullptr)` on each record table of the unit
// in serialised order, the null pointer naming the record type; stops at
// the first call that gives false.
template <class Unit, class Table>
bool for_each_record_table(Unit& unit, Table&& table) {
  return table(unit.scopes, static_cast<ScopeRecord*>(nullptr)) &&
         table(unit.classes, static_cast<ClassRecord*>(nullptr)) &&
         table(unit.functions, static_cast<FunctionRecord*>(nullptr)) &&
         table(unit.handlers, static_cast<HandlerRecord*>(nullptr)) &&
         table(unit.lines, static_cast<LineRecord*>(nullptr));
}

// Whether `check(record, index)` holds for each of the first `count`
// records of the table.
template <class Record, class Check>
bool all_records(const PodArray& records, int32_t count, Check&& check) {
  const Record* r = records.as<Record>();
  for (int32_t i = 0; i < count; ++i)
    if (!check(r[i], i)) return false;
  return true;
}
