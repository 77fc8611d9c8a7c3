// A fresh directory for one test, removed with everything in it afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <string>

class TempDirectoryTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pitvane-platform-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // `relative` is a host (UTF-8, "/") path under the directory.
  std::string host(const std::string& relative) const { return root_ + "/" + relative; }

  void write_host_file(const std::string& relative, const std::string& contents) const {
    std::ofstream(host(relative), std::ios::binary) << contents;
  }

  std::string read_host_file(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string root_;
};
