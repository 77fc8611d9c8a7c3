/*
 * Supplies the object support that the value serialiser needs: name paths from `lib`, the class
 * order, and the default per-class saving and loading of instance state. `name_list` climbs the
 * outer links and collects at each level the key that the outer holds the value under.
 * `resolve_object_path` walks such keys back down from `lib` by member lookup.
 * `default_serial_save` and `default_serial_load` both go through `serial_classes` in the same
 * order. At each class they call the class's own `serial_save` or `serial_load` if it has one, or
 * else copy the variables that class declares. Both stop at the first pending script error.
 * `serial_new_instance` makes the blank instance that loading then fills.
 */
#include "runtime/io/serial_objects.h"

#include "runtime/library/array.h"
#include "runtime/object/class_walk.h"
#include "runtime/code/code.h"
#include "runtime/library/container_text.h"
#include "runtime/library/container_hooks.h"
#include "runtime/vm/error.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/library/map.h"
#include "runtime/library/object_name.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/library/values.h"

namespace {
// Outer links normally end after a few namespaces; a loop of them must not
// recurse for ever.
constexpr int longest_name_path = 64;

// The recursion ends at an object with no truthy outer, or at the depth cap. There a class gives
// the first step, its (name, null) pair, and anything else gives an empty path. Each level
// returning upward appends its own key, so the path reads outermost first. For example, value V
// held by class O that has no outer gives [(name of O, null), key of V in O].
ScriptValue name_list(const ScriptValue& value, int depth) {
  const ScriptValue& outer = value.outer();
  if (!outer.truthy() || depth >= longest_name_path) {
    ScriptValue path = new_array(0);
    if (Class::of(value)) array_of(path)->push_back(make_values2(object_name(value), null_value));
    return path;
  }
  Class* holder = Class::of(outer);
  ScriptValue key = holder ? holder->find_key_of(value) : ScriptValue();
  // An outer that does not hold the value would name the outer instead.
  if (key.type() != TYPE_VALUES) return new_array(0);
  ScriptValue path = name_list(outer, depth + 1);
  // An empty path from above means the chain does not start at a class; it is passed on empty
  // rather than as a partial path.
  if (array_of(path)->length() == 0) return path;
  array_of(path)->push_back(key);
  return path;
}

// The values of a (key, secondary) pair.
void pair_parts(const ScriptValue& pair, ScriptValue& key, ScriptValue& secondary) {
  key = pair;
  secondary = undefined_value;
  // A step that is not a Values pair is a bare key with an undefined secondary.
  if (pair.type() != TYPE_VALUES) return;
  auto* v = static_cast<Values*>(pair.object());
  key = v->head;
  if (v->tail.type() == TYPE_VALUES) secondary = static_cast<Values*>(v->tail.object())->head;
}

// Each base, then its own ancestors, and Any where the first list of bases
// ends: the ancestry of every path with each class at its first place only.
// The states are kept under their classes, so a class met again would save
// (or load) the same state again, and a chain of diamonds has 2^n paths.
void add_ancestors(Class* klass, Array& out) {
  Class* any = any_class();
  if (klass == any) return;
  bool any_added = false;
  auto add = [&](Class* c) {
    // Several base chains may end at Any; it is added only for the first.
    if (c == any) {
      if (any_added) return;
      any_added = true;
    }
    out.push_back(c->value());
  };
  walk_bases(
      klass,
      [&](Class* c) {
        add(c);
        return false;
      },
      [&](Class*) { add(any); });
}

const ClassRecord* instance_record(Class* klass) {
  // A class without a code unit or scope has no record here, so its instance variables are neither
  // saved nor loaded.
  if (!klass->code_unit() || !klass->scope) return nullptr;
  return static_cast<const ClassRecord*>(klass->scope);
}

// The class's own member (no inheritance), running its lazy binding.
ScriptValue own_member(Class* klass, uint32_t name) {
  return *klass->find_member(predefined_identifier(name), undefined_value, false, nullptr, nullptr);
}

ScriptValue call_with_this(const ScriptValue& function, const ScriptValue& self,
                           std::initializer_list<ScriptValue> args) {
  Interpreter* in = begin_call();
  // `self` is set on the new frame before the arguments are added; the result is read from slot 0.
  in->frame->self = self;
  for (const ScriptValue& a : args) in->add_argument(a);
  invoke_value(function, in);
  return in->result_at(0);
}

// The ancestry followed by the class itself: the order both directions use.
ScriptValue serial_classes(const ScriptValue& instance) {
  Class* klass = class_of(instance);
  ScriptValue list = class_ancestors(klass);
  // The class goes last, after all its ancestors, so ancestor state is saved and loaded before the
  // class's own.
  array_of(list)->push_back(klass->value());
  return list;
}
}  // namespace

ScriptValue object_name_list(const ScriptValue& value) { return name_list(value, 0); }

ScriptValue resolve_object_path(const ScriptValue& path) {
  Array* steps = array_of(path);
  ScriptValue reached;
  bool started = false;
  // Falsy steps are skipped. The first string step must name `lib`, and each later one is looked
  // up among the reached class's members, with inheritance, using the step's secondary key.
  for (int32_t i = 0; steps && i < steps->length(); ++i) {
    ScriptValue step = steps->elements[i];
    if (!step.truthy()) continue;
    ScriptValue key, secondary;
    pair_parts(step, key, secondary);
    if (!key.is_string()) break;
    ScriptValue name = identifier_from_string(key);
    if (!started) {
      if (!ScriptValue::raw_equal(name, predefined_identifier(ID_LIB))) break;
      reached = runtime_roots().lib;
      started = true;
      continue;
    }
    Class* scope = Class::of(reached);
    // A value that is no class ends the walk with an empty value, which raises below.
    reached = scope ? *scope->find_member(name, secondary, true, nullptr, nullptr) : ScriptValue();
    if (!reached.truthy()) break;
  }
  if (!started || !reached.truthy()) {
    // The path comes from the stream: it may be any shape, so the message
    // shows only its beginning.
    raise_error("RuntimeError", "XRE1008", {{"object", string_value_of(short_text_of(path, MESSAGE_VALUE_TEXT))}});
    return null_value;
  }
  return reached;
}

ScriptValue class_ancestors(Class* klass) {
  ScriptValue list = new_array(0);
  if (klass) add_ancestors(klass, *array_of(list));
  return list;
}

ScriptValue save_instance_variables(const ScriptValue& instance, Class* klass) {
  const ClassRecord* record = instance_record(klass);
  // Returns undefined when there is no record, when the class declares no variables, or when the
  // value is not a script object.
  if (!record || !record->instance_variable_count || instance.type() != TYPE_OBJECT) return undefined_value;
  auto* object = static_cast<ScriptObject*>(instance.object());
  ScriptValue saved = new_map();
  for (uint32_t i = 0; i < record->instance_variable_count; ++i) {
    // Field i is stored under the i-th name in the code unit's identifier table.
    const ScriptValue& name = code_identifier(klass->code_unit(), record->instance_variable_names + i);
    map_of(saved)->insert(name, *object->field(i, record));
  }
  return saved;
}

void load_instance_variables(const ScriptValue& instance, Class* klass, const ScriptValue& data) {
  const ClassRecord* record = instance_record(klass);
  Map* map = map_of(data);
  if (!record || !map || instance.type() != TYPE_OBJECT) return;
  auto* object = static_cast<ScriptObject*>(instance.object());
  for (uint32_t i = 0; i < record->instance_variable_count; ++i) {
    const ScriptValue& name = code_identifier(klass->code_unit(), record->instance_variable_names + i);
    // Every declared variable is written whether or not the map has its name, so a field the data
    // lacks takes whatever `lookup` gives for a missing key.
    ScriptValue value = map->lookup(name);
    object->set_field(i, record, value);
  }
}

ScriptValue default_serial_save(const ScriptValue& instance) {
  ScriptValue saved = new_map();
  ScriptValue classes = serial_classes(instance);
  for (int32_t i = 0; i < array_of(classes)->length(); ++i) {
    ScriptValue class_value = array_of(classes)->elements[i];
    Class* klass = Class::of(class_value);
    ScriptValue save = own_member(klass, ID_SERIAL_SAVE);
    // The state is undefined for a class with neither `serial_save` nor variables of its own; it
    // is still stored under that class.
    ScriptValue state =
        save.is_undefined() ? save_instance_variables(instance, klass) : call_with_this(save, instance, {});
    // Checked after each class: a failing `serial_save` abandons the whole map and returns
    // undefined.
    if (script_error_pending()) return undefined_value;
    map_of(saved)->insert(class_value, state);
  }
  return saved;
}

void default_serial_load(const ScriptValue& instance, const ScriptValue& data) {
  Map* map = map_of(data);
  ScriptValue classes = serial_classes(instance);
  Class* any = any_class();
  for (int32_t i = 0; i < array_of(classes)->length(); ++i) {
    ScriptValue class_value = array_of(classes)->elements[i];
    Class* klass = Class::of(class_value);
    // Any is skipped here, although saving stores an entry for it.
    if (klass == any) continue;
    // When the data is not a map, every class receives an undefined entry, and a custom
    // `serial_load` is still called with it.
    ScriptValue entry = map ? map->lookup(class_value) : undefined_value;
    ScriptValue load = own_member(klass, ID_SERIAL_LOAD);
    if (load.is_undefined())
      load_instance_variables(instance, klass, entry);
    else
      call_with_this(load, instance, {entry});
    if (script_error_pending()) return;
  }
}

ScriptValue serial_new_instance(Class* klass) {
  // A singleton class refuses to make a second instance.
  if (klass->flags & CLASS_SINGLETON) {
    raise_error("RuntimeError", "XRE1013", {{"object", object_name(klass->value())}});
    return undefined_value;
  }
  ScriptValue constructor = klass->native_constructor(1);
  ScriptValue instance;
  if (constructor.truthy()) {
    Interpreter* in = begin_call();
    invoke_value(constructor, in);
    instance = in->result_at(0);
    if (script_error_pending()) return undefined_value;
  } else if (klass->flags & CLASS_NATIVE) {
    raise_error("RuntimeError", "XRE1013", {{"object", object_name(klass->value())}});
    return undefined_value;
  } else {
    instance = new_script_instance(klass);
  }
  // For script classes the object's class is set to `klass` whichever path made it; then the
  // declared variables get their initial values, since "initialize" is never run.
  if (!(klass->flags & CLASS_NATIVE) && instance.type() == TYPE_OBJECT)
    static_cast<ScriptObject*>(instance.object())->set_class(klass);
  init_instance_variables(klass, instance);
  return instance;
}
