#include "runtime/library/container_equal.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/library/array.h"
#include "runtime/library/container_hooks.h"
#include "runtime/vm/error.h"
#include "runtime/text/string_value.h"
#include "runtime/library/values.h"

namespace {
bool too_deep(int depth) {
  if (native_recursion_refused()) return true;
  if (depth < MAX_EQUAL_DEPTH) return false;
  std::string message = "comparison too deep: containers nested past " + std::to_string(MAX_EQUAL_DEPTH) +
                        " levels (a container that holds itself?)";
  raise_runtime_error_text(message);
  return true;
}

// Pairs of containers found equal during the comparison in progress. Shared
// structure (an array holding the one below it twice, forty deep) has more
// paths than can be walked but only as many pairs as levels, and each pair
// is compared once. The pairs are held so that their addresses cannot be
// reused while the comparison runs; an element's "op_eq" that changes a
// container already found equal does not make it compared again.
class EqualPairs {
 public:
  bool contains(const ScriptValue& a, const ScriptValue& b) const { return pairs_.count(key(a, b)) != 0; }
  void add(const ScriptValue& a, const ScriptValue& b) {
    if (!pairs_.insert(key(a, b)).second) return;
    held_.push_back(a);
    held_.push_back(b);
  }

 private:
  struct Key {
    const ObjectHeader* a;
    const ObjectHeader* b;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      std::size_t h = std::hash<const void*>()(k.a);
      return h ^ (std::hash<const void*>()(k.b) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
  };
  static Key key(const ScriptValue& a, const ScriptValue& b) { return {a.object(), b.object()}; }

  std::unordered_set<Key, KeyHash> pairs_;
  std::vector<ScriptValue> held_;
};

// The pairs of the outermost comparison; nested ones (an element's "op_eq"
// comparing arrays again) share them.
EqualPairs* g_equal_pairs = nullptr;

class ComparisonScope {
 public:
  ComparisonScope() : outermost_(!g_equal_pairs) {
    if (outermost_) g_equal_pairs = &pairs_;
  }
  ~ComparisonScope() {
    if (outermost_) g_equal_pairs = nullptr;
  }
  ComparisonScope(const ComparisonScope&) = delete;
  ComparisonScope& operator=(const ComparisonScope&) = delete;

 private:
  bool outermost_;
  EqualPairs pairs_;
};

template <typename Compare>
bool nested_equal(const ScriptValue& a, const ScriptValue& b, Compare compare) {
  if (g_equal_pairs->contains(a, b)) return true;
  if (!compare()) return false;
  g_equal_pairs->add(a, b);
  return true;
}

bool arrays_equal_within(const ScriptValue& a, const ScriptValue& b, int depth);
bool values_lists_equal_within(const ScriptValue& a, const ScriptValue& b, int depth);

// Strings, arrays and Values answer "op_eq" natively with the same result
// their members give, without a message send.
bool elements_equal_within(const ScriptValue& a, const ScriptValue& b, int depth) {
  if (ScriptValue::raw_equal(a, b)) return true;
  if (a.is_string()) return b.is_string() && string_view_of(a) == string_view_of(b);
  if (a.type() == TYPE_ARRAY)
    return b.type() == TYPE_ARRAY && nested_equal(a, b, [&] { return arrays_equal_within(a, b, depth + 1); });
  if (a.type() == TYPE_VALUES)
    return b.type() == TYPE_VALUES && nested_equal(a, b, [&] { return values_lists_equal_within(a, b, depth + 1); });
  ScriptValue result = container_hooks().send_op_eq(a, b);
  return !script_error_pending() && result.truthy();
}

// Elements are held while compared: an element's "op_eq" may change either
// array, so lengths are read afresh at every step.
bool arrays_equal_within(const ScriptValue& a, const ScriptValue& b, int depth) {
  const Array* x = array_part_of(a);
  const Array* y = array_part_of(b);
  if (x->length() != y->length()) return false;
  if (x == y) return true;
  if (too_deep(depth)) return false;
  for (int32_t i = 0; i < x->length() && i < y->length(); ++i) {
    ScriptValue left = x->elements[i];
    ScriptValue right = y->elements[i];
    if (!elements_equal_within(left, right, depth)) return false;
  }
  return x->length() == y->length();
}

bool values_lists_equal_within(const ScriptValue& a, const ScriptValue& b, int depth) {
  if (too_deep(depth)) return false;
  ScriptValue left = a, right = b;
  while (true) {
    auto* x = static_cast<Values*>(left.object());
    auto* y = static_cast<Values*>(right.object());
    ScriptValue head_x = x->head, head_y = y->head;
    if (!elements_equal_within(head_x, head_y, depth)) return false;
    if (x->tail.is_undefined()) return y->tail.is_undefined();
    if (!y->tail.truthy() || y->tail.type() != TYPE_VALUES) return false;
    if (x->tail.type() != TYPE_VALUES) return false;
    ScriptValue next_x = x->tail, next_y = y->tail;
    left = next_x;
    right = next_y;
  }
}
}  // namespace

bool elements_equal(const ScriptValue& a, const ScriptValue& b) {
  ComparisonScope scope;
  return elements_equal_within(a, b, 0);
}

bool arrays_equal(const ScriptValue& a, const ScriptValue& b) {
  ComparisonScope scope;
  return arrays_equal_within(a, b, 0);
}

bool values_lists_equal(const ScriptValue& a, const ScriptValue& b) {
  ComparisonScope scope;
  return values_lists_equal_within(a, b, 0);
}
