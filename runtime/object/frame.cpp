#include "runtime/object/frame.h"

#include "runtime/object/class.h"
#include "runtime/code/code_records.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/core/memory.h"
#include "runtime/core/runtime.h"

const ScopeRecord Frame::empty_scope{};

namespace {
void free_frame(ObjectHeader* object) {
  static_cast<Frame*>(object)->~Frame();
  runtime_free(object, sizeof(Frame));
}
constexpr OpsTable make_frame_ops() {
  OpsTable t = make_ops_table(&class_record_Frame, 0, sizeof(Frame), true, free_frame);
  t.size_word |= OpsTable::SCOPE_OBJECT | OpsTable::FREE_AT_ONCE;
  t.visit_children = Frame::visit_frame;
  t.release_members = Frame::release_frame;
  t.find_member = Frame::frame_find_member;
  t.outer = Frame::frame_outer;
  t.set_outer = Frame::frame_set_outer;
  return t;
}
}  // namespace

const OpsTable Frame::ops = make_frame_ops();

void Frame::init_frame(const ScriptValue& parent_frame, const ScriptValue& code_unit, const ScopeRecord* scope_record) {
  parent = parent_frame;
  code = code_unit;
  scope = scope_record ? scope_record : &empty_scope;
  values.init_nulls(scope->variable_count);
  members.init();
  flags = FRAME_OWNS_VALUES;
}

// Made for nearly every closure: the constructor has already emptied every
// field, so only the header's identity and the class are written (a Frame
// has no finaliser), and the Frame goes to the table it is known to belong to.
ScriptValue Frame::make_for_scope() {
  auto* f = new (runtime_alloc(sizeof(Frame))) Frame();
  f->tag = TYPE_OBJECT;
  f->self = f;
  f->ObjectHeader::ops = &Frame::ops;
  f->klass = host_class(&class_record_Frame);
  f->scope = &empty_scope;
  runtime().objects.register_object(f);
  return ScriptValue::from_object(f);
}

void Frame::keep_values(const ScriptValue* first, int32_t count) {
  if (count <= INLINE_VALUES) {
    for (int32_t i = 0; i < count; ++i) inline_values[i] = first[i];
    values.data = inline_values;
    values.count = values.capacity = count;
    flags |= FRAME_OWNS_VALUES | FRAME_INLINE_VALUES;
    return;
  }
  values.init_from(first, first + count);
  flags |= FRAME_OWNS_VALUES;
}

// Names are entered only when somebody looks a variable up by name: most
// frames never are. A name entered in a class is a member found from now
// on, which the lookup caches (that keep names a class lacks as well) must
// learn; a plain frame's lookups are never cached.
void Frame::index_variables() {
  if (flags & FRAME_VARIABLES_INDEXED) return;
  flags |= FRAME_VARIABLES_INDEXED;
  const Code* unit = code_unit();
  if (!unit) return;
  bool entered = false;
  for (uint32_t i = 0; i < scope->variable_count; ++i) {
    const ScriptValue& name = code_identifier(unit, scope->variable_names + i);
    if (!members.find(name, undefined_value)) {
      members.insert(name, undefined_value, i, 0);
      entered = true;
    }
  }
  if (entered && Class::is_class(this)) bump_member_generation();
}

bool Frame::set_variable(const ScriptValue& key, const ScriptValue& value) {
  index_variables();
  return store_member(key, value);
}

// The lookup caches keep copies of members' values, not their places: a
// store that left the generation alone would have them hand out the old
// value. Members that are never cached (a unit's file variables, written on
// every assignment) need no new generation.
bool Frame::store_member(const ScriptValue& name, const ScriptValue& value) {
  MemberEntry* e = members.find(name, undefined_value);
  if (!e || e->index >= uint32_t(values.count)) return false;
  if (!(e->flags & MEMBER_NO_CACHE)) bump_member_generation();
  values[e->index] = value;
  return true;
}

void Frame::set_outer_link(const ScriptValue& new_outer) {
  if (!outer.is_null() && level_of(outer) >= level_of(new_outer)) return;
  outer = new_outer;
}

uint16_t Frame::level_of(const ScriptValue& value) {
  if (value.type() != TYPE_OBJECT || !value.object()->ops->scope_object()) return 0;
  return static_cast<Frame*>(value.object())->level;
}

void Frame::visit_frame(ObjectHeader* object, int delta) {
  auto* f = static_cast<Frame*>(object);
  f->visit_references(delta);
  gc_visit_value(delta, f->outer);
  if (f->flags & FRAME_OWNS_VALUES) f->values.visit(delta);
  gc_visit_value(delta, f->parent);
  gc_visit_value(delta, f->code);
  f->members.visit_secondaries(delta);
}

void Frame::release_frame(ObjectHeader* object) {
  auto* f = static_cast<Frame*>(object);
  f->outer.reset();
  f->parent.reset();
  f->code.reset();
  if (f->members.bucket_count()) f->members.release();
  if (f->flags & FRAME_INLINE_VALUES) {
    for (ScriptValue& v : f->inline_values) v.reset();
    f->values.init();
  } else if (f->flags & FRAME_OWNS_VALUES) {
    f->values.clear();
  } else {
    f->values.init();
  }
}

const ScriptValue* Frame::frame_outer(ObjectHeader* object) { return &static_cast<Frame*>(object)->outer; }

// Frame lookups are never cached: variables change without touching the
// member generation.
const ScriptValue* Frame::frame_find_member(ObjectHeader* object, const ScriptValue& primary,
                                            const ScriptValue& secondary, bool, uint32_t* accessibility,
                                            bool* no_cache) {
  auto* f = static_cast<Frame*>(object);
  if (no_cache) *no_cache = true;
  f->index_variables();
  MemberEntry* e = f->members.find(primary, secondary);
  if (!e || e->index >= uint32_t(f->values.count)) return &undefined_value;
  if (accessibility) *accessibility = e->accessibility();
  return &f->values[e->index];
}

void Frame::frame_set_outer(ObjectHeader* object, const ScriptValue& outer_value) {
  static_cast<Frame*>(object)->set_outer_link(outer_value);
}
