// Object headers: initialisation, the release of the last reference, and the
// default operation slots.
#include <vector>

#include "runtime/core/memory.h"
#include "runtime/core/native_stack.h"
#include "runtime/core/object_table.h"
#include "runtime/core/runtime.h"
#include "runtime/core/script_object.h"
#include "runtime/core/value.h"

// Constant-initialised, so they are valid during other files' static
// initialisation.
constinit const ScriptValue null_value{};
constinit const ScriptValue undefined_value = ScriptValue::undefined();
constinit const ScriptValue empty_string = ScriptValue::make_bits(TYPE_SMALL_STRING, 0);

void ObjectHeader::init_typed(const OpsTable* table) {
  tag = table->value_type();
  self = this;
  ops = table;
  count = 0;
}

namespace {
// Releasing a long chain (a list of Values, nested arrays) recurses once per
// link. Past DESTROY_DEPTH_LIMIT, or where the native stack has too little
// room for the next links (a deep tree let go deep inside recursion through
// natives, or right after a stack overflow), the objects wait in a list that
// the outermost release, and every collection, works through.
constexpr int DESTROY_DEPTH_LIMIT = 128;
// The levels a release may go without asking the native-stack guard. Their
// frames (up to about 120 bytes a level in the normal build and 700 in the
// sanitizer build: 2 and 11 KiB for the step, against reserves of 16 and
// 512 KiB) fit in the guard's reserve several times over, so a release
// that starts anywhere, even inside the reserve, stays within it; the
// guard is asked once per this many levels, and the common shallow release
// never asks.
constexpr int DESTROY_CHECK_STEP = 16;
int destroy_depth = 0;
// The depth up to which releases go on without asking: raised by a step
// each time the guard grants one, back when that level ends.
int unchecked_depth = DESTROY_CHECK_STEP;
std::vector<ObjectHeader*>& deferred_destroys() {
  static std::vector<ObjectHeader*> list;
  return list;
}
// Whether the list has anything: the outermost release asks on every drop.
bool any_deferred = false;

// A finaliser may store the object somewhere; then the object lives on with
// its finaliser flag, and a later drop to zero finalises it again.
void destroy_now(ObjectHeader* object) {
  if (object->tag & OBJECT_DESTROYING) return;
  if (object->tag & OBJECT_HAS_FINALIZER) {
    object->count = 1;
    object->ops->before_destroy(object);
    if (--object->count != 0) return;
  }
  object->tag |= OBJECT_DESTROYING;
  object->ops->release_members(object);
  if (object->type() == TYPE_OBJECT) static_cast<ScriptObject*>(object)->drop_instance_state();
  if (object->ops->table_owned())
    runtime().objects.note_destroyed(object);
  else
    object->ops->free_memory(object);
}
}  // namespace

void drain_deferred_destroys() {
  if (!any_deferred) return;
  auto& list = deferred_destroys();
  while (!list.empty()) {
    ObjectHeader* object = list.back();
    list.pop_back();
    ++destroy_depth;
    destroy_now(object);
    --destroy_depth;
  }
  any_deferred = false;
}

namespace {
// A release at a depth the last grant does not cover: it goes on for another
// step if the guard has room for one, else it waits in the list. Out of
// line, so the common release keeps a small frame and asks one comparison.
[[gnu::noinline]] void destroy_past_grant(ObjectHeader* object) {
  if (destroy_depth >= DESTROY_DEPTH_LIMIT || native_stack_exhausted()) {
    deferred_destroys().push_back(object);
    any_deferred = true;
    return;
  }
  int granted_before = unchecked_depth;
  unchecked_depth = destroy_depth + DESTROY_CHECK_STEP;
  ++destroy_depth;
  destroy_now(object);
  --destroy_depth;
  unchecked_depth = granted_before;
}
}  // namespace

void ObjectHeader::destroy(ObjectHeader* object) {
  // A heap string holds no references, has no finaliser and no table
  // entry, so nothing it releases can recurse: the commonest object to die
  // is freed at once.
  if (object->type() == TYPE_HEAP_STRING && !(object->tag & (OBJECT_DESTROYING | OBJECT_HAS_FINALIZER))) {
    object->ops->free_memory(object);
    return;
  }
  if (destroy_depth >= unchecked_depth) [[unlikely]] {
    destroy_past_grant(object);
    return;
  }
  ++destroy_depth;
  destroy_now(object);
  --destroy_depth;
  if (destroy_depth == 0 && any_deferred) [[unlikely]]
    drain_deferred_destroys();
}

ScriptValue ScriptValue::adopt(ObjectHeader* object) {
  if (object->ops->table_owned()) runtime().objects.register_object(object);
  return from_object(object);
}

void ScriptValue::define_member(const ScriptValue& primary, const ScriptValue& member, const ScriptValue& secondary,
                                uint32_t accessibility) const {
  if (is_object()) object()->ops->define_member(object(), primary, member, secondary, accessibility);
}

void ScriptValue::set_outer(const ScriptValue& outer_value) const {
  if (is_object()) object()->ops->set_outer(object(), outer_value);
}

// Only generic objects and the two native function kinds have an outer.
const ScriptValue& ScriptValue::outer() const {
  uint32_t t = type();
  if (t == TYPE_OBJECT || t == TYPE_NATIVE_METHOD || t == TYPE_NATIVE_FUN) return *object()->ops->outer(object());
  return null_value;
}

void ScriptObject::init(const OpsTable* table, ObjectHeader* class_object) {
  tag = TYPE_OBJECT;
  self = this;
  ops = table;
  count = 0;
  variables = InstanceVariableStore::empty();
  klass = class_object;
  if (table->before_destroy != ops_default::no_op) tag |= OBJECT_HAS_FINALIZER;
}

void ScriptObject::visit_references(int delta) {
  if (variables->is_empty()) return;
  gc_visit_object(delta, klass);
  InstanceVariableStore::visit(variables, delta);
}

void ScriptObject::add_instance_scope(const ClassRecord* record) {
  if (variables->is_empty() && klass) ++klass->count;
  variables = InstanceVariableStore::add_scope(variables, record);
}

void ScriptObject::set_class(ObjectHeader* class_object) {
  if (variables->is_empty()) {
    klass = class_object;
    return;
  }
  if (class_object) ++class_object->count;
  ObjectHeader* old = klass;
  klass = class_object;
  if (old && --old->count == 0) ObjectHeader::destroy(old);
}

void ScriptObject::drop_instance_state() {
  if (variables->is_empty()) return;
  InstanceVariableStore* store = variables;
  variables = InstanceVariableStore::empty();
  InstanceVariableStore::release(store);
  ObjectHeader* old = klass;
  if (old && --old->count == 0) ObjectHeader::destroy(old);
}

namespace ops_default {
void no_op(ObjectHeader*) {}
void no_visit(ObjectHeader*, int) {}
const ScriptValue* find_undefined(ObjectHeader*, const ScriptValue&, const ScriptValue&, bool, uint32_t*, bool*) {
  return &undefined_value;
}
void define_nothing(ObjectHeader*, const ScriptValue&, const ScriptValue&, const ScriptValue&, uint32_t) {}
const ScriptValue* outer_null(ObjectHeader*) { return &null_value; }
void set_outer_nothing(ObjectHeader*, const ScriptValue&) {}
}  // namespace ops_default
