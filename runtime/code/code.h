// Code: one compiled source unit. Its first part is a singleton Class whose
// members are the unit's file-local variables; then come the instruction
// words, the tables they index and the records describing the unit.
#pragma once
#include "runtime/object/class.h"
#include "runtime/code/code_records.h"
#include "runtime/core/pod_array.h"
#include "runtime/object/site_cache.h"

struct Code : Class {
  PodArray code;           // 16-bit instruction words
  ValueArray identifiers;  // identifier values indexed by instructions and records
  ValueArray values;       // constants (hides the class part's member values)
  ValueArray once_values;  // one slot per once expression
  ScriptValue source_name;
  ScriptValue toplevel;
  uint8_t redefine = 0;
  ScriptValue extra;
  PodArray functions;       // FunctionRecord; entry 0 is the top level
  PodArray scopes;          // ScopeRecord; entry 1 is the file scope
  PodArray classes;         // ClassRecord
  PodArray handlers;        // HandlerRecord; entry 0 is all zero
  PodArray lines;           // LineRecord, ascending positions
  PodArray implicits;       // ImplicitRecord
  PodArray return_classes;  // ReturnClass: computed returns a verified unit allows
  SiteTable sites;          // one member cache entry per member instruction; not serialised

  // The site entry of the instruction at pc (one of this unit's), or null.
  [[gnu::always_inline]] SiteEntry* site_at(const uint16_t* pc) const { return sites.at(pc); }

  ValueArray& values_of_class() { return Frame::values; }

  static const OpsTable ops;
  static Code* of(const ScriptValue& value);  // null unless a Code

  // Appends {current word count, line} unless the last record has this line
  // or this position already.
  bool add_line_record(uint16_t line);
  int32_t last_line() const;
  int32_t line_at(const uint16_t* pc) const;
  bool contains(const uint16_t* pc) const;  // before the final word
  void finish();
  // The nearest known name (members, then every record's variables), for
  // the suggestion in error texts; null when none is near.
  ScriptValue closest_identifier(const ScriptValue& name) const;
};

extern HostClassRecord class_record_Code;

ScriptValue new_code();

// The class-table entry that `scope` is in `code`, or null when it is none.
const ClassRecord* class_record_in(const Code* code, const ScopeRecord* scope);
// The name messages give a class or function of a unit: the identifier at
// `name_index` when it is not 0, else "source(line)" of the code position;
// "?" without a unit.
ScriptValue code_position_name(const Code* code, uint32_t position, uint32_t name_index);
