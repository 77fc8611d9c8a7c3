// Which part of the library binds which builtin class: its members, its
// extra callback and its native constructor.
#include "runtime/arguments.h"
#include "runtime/builtin_records.h"
#include "runtime/builtin_setup.h"
#include "runtime/exception_object.h"
#include "runtime/identifiers.h"
#include "runtime/native.h"
#include "runtime/runtime_start.h"
#include "runtime/value_class_members.h"

namespace {
// `Any` answers the 36 operators by double dispatch: "op_add" called on any
// value calls the member keyed by its argument's class.
void define_operator_forwarders(Class* any) {
    for (uint32_t id = ID_OP_CALL; id <= ID_OP_IN; ++id) define_double_dispatch(any, predefined_identifier(id), 0);
}

struct Row {
    const HostClassRecord* record;
    BuiltinBinding binding;
};

const Row rows[] = {
    {&class_record_Any, {bind_any_members, define_operator_forwarders, nullptr}},
    {&class_record_Int, {bind_int_members, nullptr, nullptr}},
    {&class_record_Float, {bind_float_members, nullptr, nullptr}},
    {&class_record_Exception, {bind_exception_members, nullptr, bind_exception_constructor}},
};
}  // namespace

BuiltinBinding builtin_binding_for(const HostClassRecord* record) {
    for (const Row& r : rows)
        if (r.record == record) return r.binding;
    return {};
}

void setup_builtin_namespace(Class* builtin) {
    RuntimeRoots& roots = runtime_roots();
    if (Class* global = Class::of(roots.global)) builtin->inherit(global);
    ScriptValue self = builtin->value();
    ScriptValue name = predefined_identifier(ID_BUILTIN);
    if (Class* lib = Class::of(roots.lib); lib && !lib->members.find(name, undefined_value)) lib->define_member(name, self);
    if (!builtin->members.find(name, undefined_value)) builtin->define_member(name, self);
    builtin->flags &= uint16_t(~CLASS_NATIVE);
    builtin->make_singleton();
}
