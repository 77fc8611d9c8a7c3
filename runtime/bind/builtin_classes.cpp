// The builtin classes: one table in registration order, and the setup that
// names each class in its namespace, gives it its bases, flags and
// constructor. Setups run in reverse registration order at start-up; member
// binding stays lazy.
#include <cstring>

#include "runtime/vm/arguments.h"
#include "runtime/library/array.h"
#include "runtime/iteration/array_iter.h"
#include "runtime/bind/bind.h"
#include "runtime/core/builtin_records.h"
#include "runtime/bind/builtin_setup.h"
#include "runtime/code/code.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/filesystem_functions.h"
#include "runtime/io/lzss_streams.h"
#include "runtime/io/memory_stream.h"
#include "runtime/io/pointer_stream.h"
#include "runtime/core/runtime_roots.h"
#include "runtime/io/string_stream.h"
#include "runtime/vm/function.h"
#include "runtime/library/map.h"
#include "runtime/iteration/map_iter.h"
#include "runtime/io/std_streams.h"
#include "runtime/io/stream.h"
#include "runtime/text/string_value.h"
#include "runtime/text/text_object.h"
#include "runtime/xpat/tree_node.h"
#include "runtime/library/values.h"

namespace {
// Bits that combine in one byte, though each entry in the table uses 0 or a single flag.
enum BuiltinFlags : uint8_t {
  FINAL = 1,
  SCRIPT_LIKE = 2,  // the setup clears the native flag
  NO_SETUP = 4,     // member binding only
  UNNAMED = 8,      // given bases but no name in any namespace
};

// A null space makes namespace_of name the class in the builtin root's class.
HostClassRecord* const ANY_NS = nullptr;

// The 76 builtin classes in registration order.
const BuiltinClass builtin_classes[] = {
    {&class_record_ChRangeIter, "ChRangeIter", "ChRangeIter", ANY_NS, {&class_record_Iterator}, 0},
    {&class_record_ChRange, "ChRange", "ChRange", ANY_NS, {&class_record_Range}, 0},
    {&Values::host_class, "Values", "Values", ANY_NS, {&class_record_Iterator}, FINAL},
    {&StringBody::host_class, "String", "String", ANY_NS, {&class_record_Iterable}, FINAL},
    {&class_record_Any, "Any", "Any", ANY_NS, {}, 0},
    {&class_record_Undefined, "Undefined", "Undefined", ANY_NS, {}, FINAL},
    {&class_record_Bool, "Bool", "Bool", ANY_NS, {&class_record_Iterator}, FINAL},
    {&class_record_Null, "Null", "Null", ANY_NS, {&class_record_Iterator}, FINAL},
    {&class_record_ImmediateValue, "ImmediateValue", "ImmediateValue", ANY_NS, {}, FINAL},
    {&class_record_Int, "Int", "Int", ANY_NS, {&class_record_Float}, FINAL},
    {&class_record_Float, "Float", "Float", ANY_NS, {}, FINAL},
    {&class_record_IntRangeIter, "IntRangeIter", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_Range, "Range", "Range", ANY_NS, {&class_record_Iterable}, 0},
    {&class_record_IntRange, "IntRange", "IntRange", ANY_NS, {&class_record_Range}, 0},
    {&class_record_FloatRange, "FloatRange", "FloatRange", ANY_NS, {&class_record_Range}, 0},
    {&class_record_ArrayIter, "ArrayIter", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_Array, "Array", "Array", ANY_NS, {&class_record_Iterable}, FINAL},
    {&class_record_MapIter, "MapIter", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_Map, "Map", "Map", ANY_NS, {&class_record_Iterable}, 0},
    {&class_record_Set, "Set", "Set", ANY_NS, {&class_record_Map}, 0},
    {&class_record_Fun, "Fun", "Fun", ANY_NS, {&class_record_Method}, 0},
    {&class_record_Fiber, "Fiber", "Fiber", ANY_NS, {&class_record_Fun, &class_record_Iterator}, 0},
    {&class_record_Lambda, "Lambda", "Lambda", ANY_NS, {&class_record_Fun}, 0},
    {&class_record_Arguments, "Arguments", "Arguments", ANY_NS, {&class_record_Iterable}, 0},
    {&class_record_ArgumentsIter, "ArgumentsIter", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_Code, "Code", "Code", ANY_NS, {&class_record_Class}, 0},
    {&class_record_MembersIter, "MembersIter", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_MembersIter2, "MembersIter2", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_InheritedClassesIter, "InheritedClassesIter", nullptr, ANY_NS, {&class_record_Iterator}, UNNAMED},
    {&class_record_Frame, "Frame", nullptr, ANY_NS, {}, NO_SETUP},
    {&class_record_Class, "Class", "Class", ANY_NS, {&class_record_Frame}, 0},
    {&class_record_ZipIter, "ZipIter", "zip", ANY_NS, {&class_record_Iterator}, 0},
    {&TextObject::host_class, "Text", "Text", ANY_NS, {}, 0},
    {&class_record_NativeMethod, "NativeMethod", "NativeMethod", ANY_NS, {}, 0},
    {&class_record_NativeFun, "NativeFun", "NativeFun", ANY_NS, {&class_record_NativeMethod}, 0},
    {&class_record_Stream, "Stream", "Stream", ANY_NS, {}, 0},
    {&class_record_PointerStream, "PointerStream", nullptr, ANY_NS, {&class_record_Stream}, UNNAMED},
    {&class_record_MemoryStream, "MemoryStream", "MemoryStream", ANY_NS, {&class_record_PointerStream}, 0},
    {&class_record_StringStream, "StringStream", "StringStream", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_FileStream, "FileStream", "FileStream", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_CompressEncoder, "CompressEncoder", "CompressEncoder", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_CompressDecoder, "CompressDecoder", "CompressDecoder", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_StdinStream, "StdinStream", "StdinStream", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_StdoutStream, "StdoutStream", "StdoutStream", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_StderrStream, "StderrStream", "StderrStream", ANY_NS, {&class_record_Stream}, 0},
    {&class_record_HookInfo, "HookInfo", "HookInfo", &class_record_Debug, {}, 0},
    {&class_record_Debug, "Debug", "debug", ANY_NS, {}, 0},
    {&class_record_Iterable, "Iterable", "Iterable", ANY_NS, {}, SCRIPT_LIKE},
    {&class_record_Iterator, "Iterator", "Iterator", ANY_NS, {&class_record_Iterable}, SCRIPT_LIKE},
    {&class_record_Exception, "Exception", "Exception", ANY_NS, {}, 0},
    {&class_record_StandardError, "StandardError", "StandardError", ANY_NS, {&class_record_Exception}, SCRIPT_LIKE},
    {&class_record_RuntimeError, "RuntimeError", "RuntimeError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_IOError, "IOError", "IOError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_EOSError, "EOSError", "EOSError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_LogicError, "LogicError", "LogicError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_CastError, "CastError", "CastError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_ArgumentError, "ArgumentError", "ArgumentError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_YieldError, "YieldError", "YieldError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_InstanceVariableError,
     "InstanceVariableError",
     "InstanceVariableError",
     ANY_NS,
     {&class_record_StandardError},
     SCRIPT_LIKE},
    {&class_record_UnsupportedError,
     "UnsupportedError",
     "UnsupportedError",
     ANY_NS,
     {&class_record_StandardError},
     SCRIPT_LIKE},
    {&class_record_RedefinedError,
     "RedefinedError",
     "RedefinedError",
     ANY_NS,
     {&class_record_StandardError},
     SCRIPT_LIKE},
    {&class_record_AccessibilityError,
     "AccessibilityError",
     "AccessibilityError",
     ANY_NS,
     {&class_record_StandardError},
     SCRIPT_LIKE},
    {&class_record_AssertionFailed,
     "AssertionFailed",
     "AssertionFailed",
     ANY_NS,
     {&class_record_Exception},
     SCRIPT_LIKE},
    {&class_record_CompileError, "CompileError", "CompileError", ANY_NS, {&class_record_StandardError}, SCRIPT_LIKE},
    {&class_record_Filesystem, "Filesystem", "filesystem", ANY_NS, {}, 0},
    {&class_record_Entries, "Entries", "Entries", &class_record_Filesystem, {&class_record_Iterator}, 0},
    {&class_record_Math, "Math", "math", ANY_NS, {}, 0},
    {&TreeNode::host_class, "TreeNode", "TreeNode", ANY_NS, {&class_record_Array}, FINAL},
    {&class_record_Xpat, "Xpat", "xpat", ANY_NS, {}, SCRIPT_LIKE},
    {&class_record_XpatOperator, "XpatOperator", "XpatOperator", &class_record_Xpat, {}, SCRIPT_LIKE},
    {&class_record_Element, "Element", "Element", &class_record_Xpat, {}, 0},
    {&class_record_Executor, "Executor", "Executor", &class_record_Xpat, {}, 0},
    {&class_record_StreamExecutor, "StreamExecutor", "StreamExecutor", &class_record_Xpat, {&class_record_Executor}, 0},
    {&class_record_IteratorExecutor,
     "IteratorExecutor",
     "IteratorExecutor",
     &class_record_Xpat,
     {&class_record_Executor},
     0},
    {&class_record_AutoLoader, "AutoLoader", "AutoLoader", ANY_NS, {&class_record_Class}, 0},
    {&class_record_Builtin, "Builtin", "builtin", ANY_NS, {}, 0},
};
// Adding or removing a class needs this count, and the count in the comment above the table,
// updated. Each entry gives the record, the native name used for callbacks and lookup, the script
// name, the namespace, the bases and the flags. The two names differ for ZipIter (zip), Debug
// (debug), Filesystem, Math, Xpat and Builtin.
static_assert(sizeof(builtin_classes) / sizeof(builtin_classes[0]) == 76);

// Linear scan; null for records not in the table, which makes builtin_setup do nothing.
const BuiltinClass* entry_for(const HostClassRecord* record) {
  for (const BuiltinClass& b : builtin_classes)
    if (b.record == record) return &b;
  return nullptr;
}

// The namespace a class is named in: builtin, or the class of another record.
Class* namespace_of(const BuiltinClass& b) {
  // Class::of may give null here; builtin_setup checks for that before defining the name.
  if (!b.space) return Class::of(runtime_roots().builtin);
  return host_class(b.space);
}

// SETUP callback for every entry without NO_SETUP. Builtin is handed to setup_builtin_namespace.
// Otherwise the steps run in order: name the class, add its bases, mark it final, bind the native
// constructor from the bindings table, and last clear the native flag for SCRIPT_LIKE entries.
void builtin_setup(const ScriptValue& class_value) {
  Class* klass = Class::of(class_value);
  const BuiltinClass* b = entry_for(klass->host_record);
  if (!b) return;
  if (b->record == &class_record_Builtin) {
    setup_builtin_namespace(klass);
    return;
  }
  // UNNAMED entries and entries without a script name are never defined in a namespace. For
  // example, HookInfo is named in Debug's class and ZipIter as zip in builtin.
  if (b->script_name && !(b->flags & UNNAMED)) {
    Class* space = namespace_of(*b);
    ScriptValue name = ScriptIdentifier(b->script_name);
    // An existing member under that name is kept, not replaced.
    if (space && !space->members.find(name, undefined_value)) space->define_member(name, class_value);
  }
  // Bases are inherited in listed order and null slots are skipped, so Fiber inherits Fun before
  // Iterator.
  for (HostClassRecord* base : b->bases)
    if (base) klass->inherit(host_class(base));
  // FINAL only ever adds CLASS_FINAL; it never clears it.
  if (b->flags & FINAL) klass->flags |= CLASS_FINAL;
  if (BuiltinBinding binding = builtin_binding_for(b->record); binding.constructor) binding.constructor(klass);
  // Cleared after the constructor is bound, so the constructor binder still sees the class as
  // native.
  if (b->flags & SCRIPT_LIKE) klass->flags &= uint16_t(~CLASS_NATIVE);
}

// BIND callback for every entry: runs the row's member binder, if it has one.
void bind_through_table(const ScriptValue& class_value) {
  Class* klass = Class::of(class_value);
  if (BuiltinBinding binding = builtin_binding_for(klass->host_record); binding.members) binding.members(klass);
}

// BIND2 callback: runs the row's extra hook, such as attach_builtin_script or
// define_operator_forwarders.
void bind2_through_table(const ScriptValue& class_value) {
  Class* klass = Class::of(class_value);
  if (BuiltinBinding binding = builtin_binding_for(klass->host_record); binding.extra) binding.extra(klass);
}

// These 14 records, together with Any, are exactly the rows with an extra hook. Each gets its
// BIND2 callback registered in this order, after all SETUP and BIND callbacks.
const HostClassRecord* const extra_order[] = {
    &class_record_Bool,     &class_record_Null,         &StringBody::host_class, &class_record_Int,
    &class_record_Float,    &class_record_Class,        &class_record_Stream,    &class_record_Debug,
    &class_record_Iterator, &class_record_CompileError, &class_record_Builtin,   &class_record_XpatOperator,
    &class_record_Element,  &class_record_Xpat};
}  // namespace

// Registers callbacks only once; the static flag turns later calls into no-ops. Binding itself
// happens later, through the callbacks.
void register_builtin_classes() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  for (const BuiltinClass& b : builtin_classes) {
    // NO_SETUP currently covers only Frame, so Frame gets no name, bases or constructor, only
    // member binding.
    if (!(b.flags & NO_SETUP)) b.record->set_callback(HostClassRecord::SETUP, b.name, builtin_setup);
    b.record->set_callback(HostClassRecord::BIND, b.name, bind_through_table);
    // Any gets its BIND2 callback here, with its name, rather than through extra_order.
    if (b.record == &class_record_Any) b.record->set_callback(HostClassRecord::BIND2, b.name, bind2_through_table);
  }
  for (const HostClassRecord* r : extra_order)
    const_cast<HostClassRecord*>(r)->set_callback(HostClassRecord::BIND2, nullptr, bind2_through_table);
}

// Matches the native name, not the script name: "Debug" finds the Debug record but "debug" finds
// nothing. Gives null when no entry matches.
HostClassRecord* builtin_record_named(const char* name) {
  for (const BuiltinClass& b : builtin_classes)
    if (std::strcmp(b.name, name) == 0) return b.record;
  return nullptr;
}
