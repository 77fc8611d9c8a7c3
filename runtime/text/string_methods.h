// The native members of the script class String, one function per member,
// named for it. `self` is always a string (the binding checks classes before
// calling); arguments are checked the same way.
#pragma once
#include "runtime/core/value.h"

namespace string_members {

// Optional sign, then every byte as a digit (byte - 48), wrapping at 32 bits.
ScriptValue to_i(const ScriptValue& self);
// Optional sign, digits, at most one "."; anything after that is ignored.
ScriptValue to_f(const ScriptValue& self);
ScriptValue to_s(const ScriptValue& self);
ScriptValue clone(const ScriptValue& self);
// Characters up to the first NUL byte.
ScriptValue length(const ScriptValue& self);
ScriptValue data_size(const ScriptValue& self);
ScriptValue intern(const ScriptValue& self);
ScriptValue is_interned(const ScriptValue& self);
ScriptValue is_ch(const ScriptValue& self);
// -1 for "", the first byte below 0x80, else 255.
ScriptValue ascii(const ScriptValue& self);
ScriptValue cat(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_cat(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_cat_assign(const ScriptValue& self, const ScriptValue& other);
ScriptValue op_eq(const ScriptValue& self, const ScriptValue& other);
// Shorter strings first, equal lengths bytewise unsigned.
ScriptValue op_lt(const ScriptValue& self, const ScriptValue& other);
// The pieces of the text between occurrences of a plain separator, as an
// Array; null when the separator is not a non-empty string, which leaves the
// split to the pattern search.
ScriptValue split_plain(const ScriptValue& self, const ScriptValue& separator);

}  // namespace string_members
