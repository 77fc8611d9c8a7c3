// Code: one compiled source unit. Its first part is a singleton Class whose
// members are the unit's file-local variables; then come the instruction
// words, the tables they index and the records describing the unit.
#pragma once
#include "runtime/class.h"
#include "runtime/code_records.h"
#include "runtime/pod_array.h"

struct Code : Class {
    PodArray code;               // 16-bit instruction words
    ValueArray identifiers;      // identifier values indexed by instructions and records
    ValueArray values;           // constants (hides the class part's member values)
    ValueArray once_values;      // one slot per once expression
    ScriptValue source_name;
    ScriptValue toplevel;
    uint8_t redefine = 0;
    ScriptValue extra;
    PodArray functions;          // FunctionRecord; entry 0 is the top level
    PodArray scopes;             // ScopeRecord; entry 1 is the file scope
    PodArray classes;            // ClassRecord
    PodArray handlers;           // HandlerRecord; entry 0 is all zero
    PodArray lines;              // LineRecord, ascending positions
    PodArray implicits;          // ImplicitRecord

    ValueArray& member_values() { return Frame::values; }
};
