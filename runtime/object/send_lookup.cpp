/*
 * Finds a sent member in the target's class and then, for a class object whose class lacks it, in
 * the object itself, redirecting target_class on that second hit.
 */
#include "runtime/object/send_lookup.h"

#include "runtime/object/class.h"
#include "runtime/object/lookup_cache.h"

namespace {
const ScriptValue* lookup_in(const ScriptValue& klass, const CallRequest& request, bool with_secondary,
                             int32_t* accessibility) {
  return with_secondary ? cached_lookup2(klass, request.primary, request.secondary, accessibility)
                        : cached_lookup(klass, request.primary, accessibility);
}
}  // namespace

const ScriptValue* find_sent_member(CallRequest& request, bool with_secondary, int32_t* accessibility) {
  const ScriptValue* found = lookup_in(request.target_class, request, with_secondary, accessibility);
  // No second lookup when the first found the member, when Class::of gives nothing for the target,
  // or when the target is the class just searched.
  if (*accessibility >= 0 || !Class::of(request.target) || ScriptValue::raw_equal(request.target, request.target_class))
    return found;
  found = lookup_in(request.target, request, with_secondary, accessibility);
  // A miss leaves target_class unchanged, with *accessibility still negative.
  if (*accessibility >= 0) request.target_class = request.target;
  return found;
}
