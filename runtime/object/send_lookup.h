// Where a "." send finds its member. Operators and "::" do not come here.
#pragma once
#include "runtime/vm/interpreter.h"

// Looks request.primary (with request.secondary when `with_secondary`) up
// for a send to request.target. The address of the member, or of undefined
// with *accessibility -1 when it is missing; the address points into the
// lookup cache, so copy the value before the next lookup.
// A class object answers first as an instance of its class (Class), so
// `K.name` or `K.members` keep meaning the class's own properties; a member
// its class lacks is then looked for among the object's members, so
// namespace classes such as `math` and `debug` serve their functions and
// constants through "." as through "::". In that case request.target_class
// becomes the object itself, the class whose accessibility rules apply.
const ScriptValue* find_sent_member(CallRequest& request, bool with_secondary, int32_t* accessibility);
