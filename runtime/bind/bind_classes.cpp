// Script members of Frame, Class, their iterators and AutoLoader: member
// listing, inheritance queries, construction without "initialize", near
// names for messages, in-place reloading and the load path of `lib`.
#include <vector>

#include "runtime/library/array.h"
#include "runtime/object/autoloader.h"
#include "runtime/bind/bind_members.h"
#include "runtime/core/builtin_records.h"
#include "runtime/code/code_records.h"
#include "runtime/library/container_iterate.h"
#include "runtime/text/edit_distance.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/object/lookup_cache.h"
#include "runtime/library/object_name.h"
#include "runtime/core/runtime.h"
#include "runtime/iteration/snapshot_iter.h"

using namespace binding;

namespace {
// The host class records named in the binding calls below, after the self test: the first names
// the type of self, and each later one the type of one parameter, as in CLASS, CLASS for
// inherit(base).
constexpr HostClassRecord* CLASS = &class_record_Class;
constexpr HostClassRecord* FRAME = &class_record_Frame;

bool is_class(const ScriptValue& v) { return Class::of(v) != nullptr; }
bool is_frame(const ScriptValue& v) {
  // A value passes as a frame when its lookup is Frame's own or when it is a class, so every
  // member bound with is_frame also accepts Class values.
  return v.type() == TYPE_OBJECT && (v.object()->ops->find_member == Frame::frame_find_member || is_class(v));
}
// Unchecked cast, valid only for a value that is_frame has already accepted.
Frame& frame(const ScriptValue& v) { return *static_cast<Frame*>(v.object()); }
// Dereferences Class::of without a test, so callers must have passed is_class first.
Class& klass(const ScriptValue& v) { return *Class::of(v); }

// --- Frame ----------------------------------------------------------------

// A scope that owns its values lists its public member table; one whose
// values still live in registers lists its declared variables in order.
ScriptValue frame_members(const ScriptValue& self) {
  Frame& f = frame(self);
  ScriptValue items = new_array(0);
  Array* list = array_of(items);
  // Owned values are read through the member table as triples of primary key, secondary key and
  // value, and the snapshot hands out three values a step.
  if (f.flags & FRAME_OWNS_VALUES) {
    f.members.for_each([&](MemberEntry* e) {
      // Only entries with accessibility 0 are listed; any other entry is skipped and adds no
      // triple.
      if (e->accessibility() == 0) {
        list->push_back(e->primary);
        list->push_back(e->secondary);
        // The entry's index selects its slot in the frame's value array.
        list->push_back(f.values[int32_t(e->index)]);
      }
      return false;
    });
    return new_snapshot_iter(&class_record_MembersIter, items, 3);
  }
  // Bounded by both counts, so a frame with 5 declared variables but only 3 values lists just the
  // first 3.
  for (uint16_t i = 0; i < f.scope->variable_count && i < f.values.count; ++i) {
    list->push_back(code_identifier(f.code_unit(), f.scope->variable_names + i));
    // No secondary key exists here, so undefined fills that place and keeps the three-per-step
    // shape the iterator expects.
    list->push_back(undefined_value);
    list->push_back(f.values[i]);
  }
  // A different iterator record from the owned case, with the same stride of 3.
  return new_snapshot_iter(&class_record_MembersIter2, items, 3);
}

ScriptValue frame_outer(const ScriptValue& self) { return frame(self).outer; }

// --- Class ----------------------------------------------------------------

void class_inherit(const ScriptValue& self, const ScriptValue& base) { klass(self).inherit_by_script(Class::of(base)); }
bool class_is_inherited(const ScriptValue& self, const ScriptValue& other) {
  return klass(self).inherits_from(Class::of(other));
}

ScriptValue class_inherited_classes(const ScriptValue& self) {
  ScriptValue items = new_array(0);
  // bases is a null-terminated list and may itself be null, which gives an empty iterator; each
  // step yields one base class.
  for (Class** b = klass(self).bases; b && *b; ++b) array_of(items)->push_back((*b)->value());
  return new_snapshot_iter(&class_record_InheritedClassesIter, items, 1);
}

ScriptValue class_name(const ScriptValue& self) { return klass(self).name(); }

// Calls `callee` with the arguments of the call in progress and returns its
// first result.
ScriptValue call_with_current_arguments(const ScriptValue& callee, Interpreter* in) {
  // Named arguments take two registers each after the ordered ones: with 2 ordered and 1 named, r0
  // and r1 are ordered, r2 is the name and r3 its value.
  int32_t ordered = in->frame->ordered, named = in->frame->named;
  std::vector<ScriptValue> values;
  // All argument registers are copied out before the inner call is begun and only then replayed
  // into it.
  for (int32_t i = 0; i < ordered + 2 * named; ++i) values.push_back(in->reg(i));
  Interpreter* inner = begin_call();
  for (int32_t i = 0; i < ordered; ++i) inner->add_argument(values[size_t(i)]);
  for (int32_t i = 0; i < named; ++i)
    inner->add_named_argument(values[size_t(ordered + 2 * i)], values[size_t(ordered + 2 * i + 1)]);
  invoke_value(callee, inner);
  // Only the first result is kept; any further results of the constructor are dropped.
  return inner->result_at(0);
}

ScriptValue call_without_arguments(const ScriptValue& callee) {
  Interpreter* inner = begin_call();
  invoke_value(callee, inner);
  return inner->result_at(0);
}

// "s_new": an instance made by the serial constructor (slot 1), never
// initialised by "initialize"; the value reader makes instances this way.
void class_s_new(NativeCallArgs* a) {
  Class& c = klass(a->self);
  Interpreter* in = a->interpreter;
  ScriptValue constructor = c.native_constructor(1);
  // A singleton class, or a native class with no serial constructor, cannot be made this way and
  // raises XRE1013. A script class without one still falls back to new_script_instance.
  if ((c.flags & CLASS_SINGLETON) || ((c.flags & CLASS_NATIVE) && !constructor.truthy())) {
    raise_error_on(in, "RuntimeError", "XRE1013", {{"object", object_name(a->self)}});
    return;
  }
  ScriptValue instance;
  if (c.flags & CLASS_NATIVE) {
    // A native constructor receives exactly the ordered and named arguments given to s_new; a
    // script-side constructor is called with none.
    instance = call_with_current_arguments(constructor, in);
  } else {
    instance = constructor.truthy() ? call_without_arguments(constructor) : new_script_instance(&c);
    // The class is stamped only on an object result with no exception pending, so the instance
    // reports this class whatever the constructor built.
    if (!in->exception_pending() && instance.type() == TYPE_OBJECT)
      static_cast<ScriptObject*>(instance.object())->set_class(&c);
  }
  // Checked after both branches so a failed construction neither initialises instance variables
  // nor sets a result.
  if (in->exception_pending()) return;
  // Instance variables get their initial values even though "initialize" is never called.
  init_instance_variables(&c, instance);
  a->result = instance;
}

// The member name nearest to `name` among the class's members and those of
// its ancestors, as the builtin script lists them; ties keep the first.
ScriptValue class_find_near_member(const ScriptValue& self, const ScriptValue& name, const ScriptValue&) {
  int32_t access = -1;
  // The lister is looked up on the class of the class value through the lookup cache; access stays
  // -1 when none is found, and then null is returned.
  ScriptValue lister = *cached_lookup(class_of(self)->value(), ScriptIdentifier("members_ancestors_too"), &access);
  if (access < 0) return null_value;
  Interpreter* in = begin_call();
  // self is set on the inner frame so the lister runs as a member of this class.
  in->frame->self = self;
  invoke_value(lister, in);
  ScriptValue members = in->result_at(0);
  ScriptValue best = null_value;
  // Any real distance is below this start value, and the strict comparison keeps the first of
  // equal ones: for "sise", "size" then "site" both give 1 and "size" wins.
  uint32_t best_distance = 0xFFFFFF;
  each_pair_of(members, [&](const ScriptValue& key, const ScriptValue&) {
    // Non-string keys are skipped; if there are no string keys the answer stays null.
    if (key.is_string()) {
      uint32_t d = edit_distance_values(key, name);
      if (d < best_distance) {
        best_distance = d;
        best = key;
      }
    }
    return true;
  });
  return best;
}

// Reloads the class in place from `other`, then lets every class be
// reloaded again later.
void class_overwrite(const ScriptValue& self, const ScriptValue& other) {
  reload_class(&klass(self), Class::of(other));
  ObjectTable& table = runtime().objects;
  // Walks every object the runtime holds and clears reload_guard on each one that is a class, so
  // the cost grows with the whole object table.
  for (uint32_t i = 0; i < table.object_count(); ++i)
    if (Class* c = Class::of(table.object_at(i))) c->reload_guard = 0;
}

// Accepts any snapshot iterator, whichever record it was made with.
bool is_snapshot(const ScriptValue& v) { return snapshot_iter_of(v) != nullptr; }

// --- AutoLoader -----------------------------------------------------------

bool is_autoloader(const ScriptValue& v) { return v.type() == TYPE_OBJECT && v.object()->ops == &AutoLoader::ops; }

void append_load_path(const ScriptValue& self, const ScriptValue& path) {
  auto* loader = static_cast<AutoLoader*>(self.object());
  // The path list is created on the first append, when load_paths is not yet an array.
  if (!array_of(loader->load_paths)) loader->load_paths = new_array(0);
  array_of(loader->load_paths)->push_back(path);
}

}  // namespace

void bind_frame_members(Class* k) {
  bind_member<frame_members, is_frame, FRAME>(k, {"members"});
  bind_member<frame_outer, is_frame, FRAME>(k, {"outer"});
}

void bind_class_members(Class* k) {
  bind_member<class_inherit, is_class, CLASS, CLASS>(k, {"inherit"});
  bind_member<class_is_inherited, is_class, CLASS, CLASS>(k, {"is_inherited"});
  bind_member<class_inherited_classes, is_class, CLASS>(k, {"inherited_classes"});
  bind_raw_member<class_s_new, is_class, CLASS>(k, {"s_new"});
  bind_member<class_find_near_member, is_class, CLASS, ANY, ANY>(k, {"find_near_member"},
                                                                 {{"secondary_key", undefined_value}});
  bind_member<class_overwrite, is_class, CLASS, CLASS>(k, {"overwrite"});
  bind_member<class_name, is_class, CLASS>(k, {"name"});
}

void bind_members_iter_members(Class* k) { bind_raw_member<snapshot_block_next, is_snapshot, ANY>(k, {"block_next"}); }

void bind_inherited_classes_iter_members(Class* k) {
  bind_raw_member<snapshot_block_next, is_snapshot, &class_record_InheritedClassesIter>(k, {"block_next"});
}

void bind_autoloader_members(Class* k) {
  bind_member<append_load_path, is_autoloader, &class_record_AutoLoader, STRING>(k, {"append_load_path"});
}
