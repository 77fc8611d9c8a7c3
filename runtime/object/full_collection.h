// The full collection as the builtin "full_gc" runs it.
#pragma once

// Empties the member lookup caches first: their entries hold counted
// references, which would keep otherwise dead objects alive.
void full_gc();
