// The records declared in builtin_records.h. They are constant-initialised
// aggregates, so they exist before any static initialiser could use them.
#include "runtime/core/builtin_records.h"

#define PITVANE_DEFINE_RECORD(name) HostClassRecord class_record_##name;
PITVANE_NEW_BUILTIN_RECORDS(PITVANE_DEFINE_RECORD)
#undef PITVANE_DEFINE_RECORD
