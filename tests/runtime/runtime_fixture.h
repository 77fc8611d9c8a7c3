// A fully started runtime for tests, stopped cleanly afterwards.
#pragma once
#include <gtest/gtest.h>

#include "runtime/object/class.h"
#include "runtime/text/identifiers.h"
#include "runtime/vm/interpreter.h"
#include "runtime/core/runtime.h"
#include "runtime/bind/runtime_start.h"

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { start_runtime(PlatformSetting()); }
  void TearDown() override { stop_runtime(); }

  // A fresh script class, kept alive by the returned value.
  static ScriptValue script_class() { return new_class(nullptr); }
  static ScriptValue id(const char* text) { return ScriptIdentifier(text); }
  static std::string pending_key() {
    Interpreter* i = current_interpreter();
    return i && i->exception_pending() ? i->pending_error_key : std::string();
  }
  static void clear_pending() { current_interpreter()->clear_exception(); }
};
