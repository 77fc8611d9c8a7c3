// The runtime's text map: message key to message text, read whenever a Text
// is rendered. A runtime without one renders every message as its bare key.
#pragma once
#include "runtime/core/value.h"

// Binds the 63 error texts of the runtime and the compiler into the text map.
void bind_error_messages();
// The entry under `key` (an identifier); undefined when there is none or no
// map is bound.
ScriptValue text_map_lookup(const ScriptValue& key);
