// Script instances and every generic native object (value type 16): the
// object header followed by the instance variables and the class.
#pragma once
#include "runtime/core/instance_store.h"
#include "runtime/core/value.h"

struct ClassRecord;

struct ScriptObject : ObjectHeader {
  InstanceVariableStore* variables = InstanceVariableStore::empty();
  // Counted only while `variables` is not the empty store: until then the
  // registry and its namespace keep the class alive.
  ObjectHeader* klass = nullptr;

  // tag 16, the empty store, an uncounted class; the finaliser flag when the
  // class has a finaliser.
  void init(const OpsTable* ops, ObjectHeader* class_object);

  bool has_instance_state() const { return !variables->is_empty(); }
  // Counts the class and every counted instance variable, when there are any.
  void visit_references(int delta);
  // The visit_children slot of plain script instances.
  static void visit_instance(ObjectHeader* object, int delta) {
    static_cast<ScriptObject*>(object)->visit_references(delta);
  }
  void add_instance_scope(const ClassRecord* record);
  void set_class(ObjectHeader* class_object);
  void drop_instance_state();

  const ScriptValue* field(uint32_t index, const ClassRecord* record) const {
    return InstanceVariableStore::slot(variables, index, record);
  }
  void set_field(uint32_t index, const ClassRecord* record, const ScriptValue& value) {
    InstanceVariableStore::store(variables, index, record, value);
  }
};
