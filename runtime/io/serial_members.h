// "serialize" and "deserialize" of every stream: the value serialiser run
// on the receiving stream.
#pragma once
#include "runtime/object/class.h"

void bind_stream_serial_members(Class* klass);
