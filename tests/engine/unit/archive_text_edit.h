// Damaging a written archive by hand: the tests edit its text where they
// know a field is, and fail if it is not there.
#pragma once
#include <gtest/gtest.h>

#include <string>

// The text with the first `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
