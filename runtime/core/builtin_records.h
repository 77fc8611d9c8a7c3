// The registration records of the builtin classes that are not declared
// beside an implementation of their own. A record is only an identity until
// the builtin-class table (runtime/bind/builtin_classes.cpp) registers it.
#pragma once
#include "runtime/core/host_class.h"

// clang-format off
#define PITVANE_NEW_BUILTIN_RECORDS(X)  \
  X(ChRangeIter)                        \
  X(ChRange)                            \
  X(Undefined)                          \
  X(Bool)                               \
  X(Null)                               \
  X(ImmediateValue)                     \
  X(IntRangeIter)                       \
  X(Range)                              \
  X(IntRange)                           \
  X(FloatRange)                         \
  X(ArgumentsIter)                      \
  X(MembersIter)                        \
  X(MembersIter2)                       \
  X(InheritedClassesIter)               \
  X(ZipIter)                            \
  X(HookInfo)                           \
  X(Debug)                              \
  X(Iterable)                           \
  X(Iterator)                           \
  X(Exception)                          \
  X(StandardError)                      \
  X(RuntimeError)                       \
  X(IOError)                            \
  X(EOSError)                           \
  X(LogicError)                         \
  X(CastError)                          \
  X(ArgumentError)                      \
  X(YieldError)                         \
  X(InstanceVariableError)              \
  X(UnsupportedError)                   \
  X(RedefinedError)                     \
  X(AccessibilityError)                 \
  X(AssertionFailed)                    \
  X(CompileError)                       \
  X(Math)                               \
  X(Xpat)                               \
  X(XpatOperator)                       \
  X(Element)                            \
  X(StreamExecutor)                     \
  X(IteratorExecutor)                   \
  X(Builtin)                            \
  X(AutoLoader)
// clang-format on

#define PITVANE_DECLARE_RECORD(name) extern HostClassRecord class_record_##name;
PITVANE_NEW_BUILTIN_RECORDS(PITVANE_DECLARE_RECORD)
#undef PITVANE_DECLARE_RECORD

extern HostClassRecord class_record_Executor;

// The class of a builtin record by its script name, for messages and tests.
// The names live in the builtin-class table, which defines this.
HostClassRecord* builtin_record_named(const char* name);
