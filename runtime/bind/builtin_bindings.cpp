// Which part of the library binds which builtin class: its members, its
// extra callback and its native constructor.
#include "runtime/vm/arguments.h"
#include "runtime/iteration/array_iter.h"
#include "runtime/core/builtin_records.h"
#include "runtime/bind/builtin_scripts.h"
#include "runtime/bind/builtin_setup.h"
#include "runtime/code/code.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/filesystem_functions.h"
#include "runtime/vm/function.h"
#include "runtime/text/identifiers.h"
#include "runtime/bind/library_bindings.h"
#include "runtime/io/lzss_streams.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/io/memory_stream.h"
#include "runtime/vm/native.h"
#include "runtime/bind/range_bindings.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/text/string_value.h"
#include "runtime/io/string_stream.h"
#include "runtime/text/text_object.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/library/values.h"
#include "runtime/bind/xpat_bindings.h"

namespace {
// `Any` answers the 36 operators by double dispatch: "op_add" called on any
// value calls the member keyed by its argument's class.
void define_operator_forwarders(Class* any) {
  // Both ends are included. The loop relies on the operator identifiers being numbered
  // consecutively from ID_OP_CALL to ID_OP_IN, so an operator id placed outside that block gets no
  // forwarder.
  for (uint32_t id = ID_OP_CALL; id <= ID_OP_IN; ++id) define_double_dispatch(any, predefined_identifier(id), 0);
}

// The value classes' own members, then their range operators.
void bind_int_class(Class* klass) {
  bind_int_members(klass);
  bind_int_range_operators(klass);
}
void bind_float_class(Class* klass) {
  bind_float_members(klass);
  bind_float_range_operators(klass);
}

// String's own members, then its range operators.
void bind_string_class(Class* klass) {
  bind_string_members(klass);
  bind_string_range_operators(klass);
}

// Stream's own members, then the value serialiser on it.
void bind_stream_class(Class* klass) {
  bind_stream_members(klass);
  bind_stream_serial_members(klass);
}

// Pairs a class record with its three hooks, in order: the member binder, the extra callback run
// at BIND2, and the native constructor binder used during setup. A null slot means that step does
// nothing.
struct Row {
  const HostClassRecord* record;
  BuiltinBinding binding;
};

// Looked up linearly by record, and only the first row for a record is used. Classes with no row,
// such as Undefined, get an empty binding. Every row with a non-null extra hook must also be
// listed in extra_order in builtin_classes.cpp, or its BIND2 callback is never registered.
const Row rows[] = {
    {&class_record_Math, {bind_math_members, nullptr, nullptr}},
    {&class_record_Builtin, {bind_builtin_members, attach_builtin_script, nullptr}},
    {&class_record_Any, {bind_any_members, define_operator_forwarders, nullptr}},
    {&class_record_Int, {bind_int_class, attach_builtin_script, nullptr}},
    {&class_record_Float, {bind_float_class, attach_builtin_script, nullptr}},
    {&StringBody::host_class, {bind_string_class, attach_builtin_script, nullptr}},
    {&class_record_Range, {bind_range_members, nullptr, bind_range_constructor}},
    {&class_record_IntRange, {bind_int_range_members, nullptr, bind_int_range_constructor}},
    {&class_record_FloatRange, {bind_float_range_members, nullptr, bind_float_range_constructor}},
    {&class_record_ChRange, {bind_ch_range_members, nullptr, bind_ch_range_constructor}},
    {&class_record_IntRangeIter, {bind_int_range_iter_members, nullptr, nullptr}},
    {&class_record_ChRangeIter, {bind_ch_range_iter_members, nullptr, nullptr}},
    {&class_record_ZipIter, {bind_zip_members, nullptr, bind_zip_constructor}},
    {&class_record_Iterable, {bind_iterable_members, nullptr, nullptr}},
    {&class_record_Iterator, {bind_iterator_members, attach_iterator_script, nullptr}},
    {&class_record_Exception, {bind_exception_members, nullptr, bind_exception_constructor}},
    {&class_record_Debug, {bind_debug_members, attach_builtin_script, nullptr}},
    {&class_record_HookInfo, {bind_hook_info_members, nullptr, nullptr}},
    {&class_record_Array, {bind_array_members, nullptr, bind_array_constructor}},
    {&class_record_ArrayIter, {bind_array_iter_members, nullptr, nullptr}},
    {&Values::host_class, {bind_values_members, nullptr, nullptr}},
    {&class_record_Map, {bind_map_members, nullptr, bind_map_constructor}},
    {&class_record_Set, {bind_set_members, nullptr, bind_set_constructor}},
    {&class_record_MapIter, {bind_map_iter_members, nullptr, nullptr}},
    {&TextObject::host_class, {bind_text_members, nullptr, bind_text_constructor}},
    {&class_record_Fiber, {bind_fiber_members, nullptr, nullptr}},
    {&class_record_Code, {bind_code_members, nullptr, nullptr}},
    {&class_record_Arguments, {bind_arguments_members, nullptr, bind_arguments_constructor}},
    {&class_record_ArgumentsIter, {bind_arguments_iter_members, nullptr, nullptr}},
    {&class_record_Frame, {bind_frame_members, nullptr, nullptr}},
    {&class_record_Class, {bind_class_members, attach_builtin_script, nullptr}},
    {&class_record_MembersIter, {bind_members_iter_members, nullptr, nullptr}},
    {&class_record_MembersIter2, {bind_members_iter_members, nullptr, nullptr}},
    {&class_record_InheritedClassesIter, {bind_inherited_classes_iter_members, nullptr, nullptr}},
    {&class_record_AutoLoader, {bind_autoloader_members, nullptr, nullptr}},
    {&class_record_Stream, {bind_stream_class, attach_builtin_script, nullptr}},
    {&class_record_MemoryStream, {bind_memory_stream_members, nullptr, bind_memory_stream_constructor}},
    {&class_record_StringStream, {bind_string_stream_members, nullptr, bind_string_stream_constructor}},
    {&class_record_FileStream, {nullptr, nullptr, bind_file_stream_constructor}},
    {&class_record_CompressEncoder, {nullptr, nullptr, bind_compress_encoder_constructor}},
    {&class_record_CompressDecoder, {nullptr, nullptr, bind_compress_decoder_constructor}},
    {&class_record_Filesystem, {bind_filesystem_members, nullptr, nullptr}},
    {&class_record_Entries, {bind_entries_members, nullptr, nullptr}},
    {&class_record_Bool, {nullptr, attach_builtin_script, nullptr}},
    {&class_record_Null, {nullptr, attach_builtin_script, nullptr}},
    {&class_record_CompileError, {nullptr, attach_builtin_script, nullptr}},
    {&class_record_Xpat, {bind_xpat_members, attach_builtin_script, nullptr}},
    {&class_record_XpatOperator, {nullptr, attach_builtin_script, nullptr}},
    {&class_record_Element, {bind_element_members, attach_builtin_script, bind_element_constructor}},
    {&class_record_Executor, {bind_executor_members, nullptr, bind_executor_constructor}},
    {&class_record_StreamExecutor, {nullptr, nullptr, bind_stream_executor_constructor}},
    {&class_record_IteratorExecutor, {nullptr, nullptr, bind_iterator_executor_constructor}},
    {&TreeNode::host_class, {bind_tree_node_members, nullptr, nullptr}},
};
}  // namespace

// Gives a value-initialised BuiltinBinding, with all three hooks null, when no row matches.
// Callers therefore test each hook before calling it.
BuiltinBinding builtin_binding_for(const HostClassRecord* record) {
  for (const Row& r : rows)
    if (r.record == record) return r.binding;
  return {};
}

// Runs instead of the table-driven setup for Builtin's own class. It makes Builtin inherit the
// global class, names it under ID_BUILTIN both in lib and in itself, then turns it script-like and
// into a singleton.
void setup_builtin_namespace(Class* builtin) {
  RuntimeRoots& roots = runtime_roots();
  // With no global class, Builtin gets no base.
  if (Class* global = Class::of(roots.global)) builtin->inherit(global);
  ScriptValue self = builtin->value();
  ScriptValue name = predefined_identifier(ID_BUILTIN);
  // The name is defined only when find reports nothing under it, so a member already in lib is
  // kept. A missing lib class is skipped.
  if (Class* lib = Class::of(roots.lib); lib && !lib->members.find(name, undefined_value))
    lib->define_member(name, self);
  if (!builtin->members.find(name, undefined_value)) builtin->define_member(name, self);
  // Clearing CLASS_NATIVE matches what builtin_setup does for SCRIPT_LIKE entries.
  builtin->flags &= uint16_t(~CLASS_NATIVE);
  builtin->make_singleton();
}
