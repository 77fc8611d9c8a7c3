// A compact printed form of parse trees, for tests and debugging:
//   (add a (mul b 2))     a NAME node prints as its bare name, a NUMBER node
//                         as its bare number (floats with an "f": 1.5f)
//   'text'                a raw string child (names of members, labels...)
//   #3                    a raw Int child (kinds, accessibility signs)
//   null                  an absent part
//   (untagged ...)        a list node whose tag is null
// With lines, every node's line follows its tag: (add@3 a b).
#pragma once
#include <string>

#include "runtime/core/value.h"

std::string print_tree(const ScriptValue& value, bool with_lines = false);
