// A runtime with its memory side and intern table up, a character-code
// library chosen per test, and an allocator that counts the large blocks
// outstanding so tests can see memory come back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/host/allocator_lib.h"
#include "runtime/host/ch_code_lib.h"
#include "runtime/core/runtime.h"
#include "runtime/text/string_value.h"

class CountingAllocatorLib : public DefaultAllocatorLib {
 public:
  void* allocate(std::size_t size) override {
    outstanding += size;
    return DefaultAllocatorLib::allocate(size);
  }
  void deallocate(void* pointer, std::size_t size) override {
    outstanding -= size;
    DefaultAllocatorLib::deallocate(pointer, size);
  }
  std::size_t outstanding = 0;
};

class StringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    open_runtime_memory(allocator_);
    runtime().objects.enable();
    runtime().ch_code = &utf8_;
    before_interns_ = allocator_.outstanding;
    runtime().interns.init();
  }
  void TearDown() override {
    runtime().interns.release();
    close_runtime_memory();
  }
  void use_sjis() { runtime().ch_code = &sjis_; }
  void use_no_library() { runtime().ch_code = nullptr; }
  std::size_t outstanding() const { return allocator_.outstanding; }
  std::size_t outstanding_before_interns() const { return before_interns_; }

  static std::string text_of(const ScriptValue& value) {
    return std::string(string_chars(value), string_data_size(value));
  }

 private:
  CountingAllocatorLib allocator_;
  DefaultCharCodeLib utf8_;
  xylo::SJISChCodeLib sjis_;
  std::size_t before_interns_ = 0;
};
