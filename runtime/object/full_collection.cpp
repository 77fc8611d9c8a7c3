#include "runtime/object/full_collection.h"

#include "runtime/core/runtime.h"
#include "runtime/object/lookup_cache.h"

// The caches go first so that their references do not count as reachable.
void full_gc() {
  clear_lookup_caches();
  runtime().objects.collect_cycles();
}
