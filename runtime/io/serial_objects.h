// What the value serialiser needs from objects beyond containers: the name
// path by which a named object (a class, a namespace member) is found again
// from `lib`, and the default saving and loading of instances.
#pragma once
#include "runtime/object/class.h"

// An Array of (key, secondary key) Values leading from the outermost object
// to the value; empty for a value that no outer holds and that is no class.
ScriptValue object_name_list(const ScriptValue& value);
// The object a name path leads to from `lib`; null after raising "XRE1008"
// when it leads nowhere.
ScriptValue resolve_object_path(const ScriptValue& path);

// Each base followed by its own ancestors, depth first, and `Any` where the
// first list of bases ends; a class reached along several paths comes once,
// at its first place.
ScriptValue class_ancestors(Class* klass);

// A Map of the instance variables that `klass` declares, by name;
// undefined when the class has none.
ScriptValue save_instance_variables(const ScriptValue& instance, Class* klass);
void load_instance_variables(const ScriptValue& instance, Class* klass, const ScriptValue& data);
// A Map from each class of the instance's ancestry to that class's saved
// state ("serial_save" where the class has its own, else its variables).
ScriptValue default_serial_save(const ScriptValue& instance);
void default_serial_load(const ScriptValue& instance, const ScriptValue& data);

// A new instance of `klass` without "initialize" (the serial constructor);
// undefined after raising "XRE1013" when the class cannot make one.
ScriptValue serial_new_instance(Class* klass);
