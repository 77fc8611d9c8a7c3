#include "runtime/text/char_reader.h"

#include "runtime/host/ch_code_lib.h"

// A lead length of 0 (NUL under Shift_JIS) counts as 1: otherwise the NUL
// would run on into the following bytes up to the nine-byte limit.
bool CharAssembler::add(uint8_t byte) {
  bytes_[count_++] = static_cast<char>(byte);
  if (count_ == 1) {
    expected_ = lib_.lead_length(byte);
    if (expected_ == 0) expected_ = 1;
  }
  if (expected_ < 0 && count_ == -expected_) {
    expected_ = lib_.char_length_at(bytes_);
    if (expected_ < 1) expected_ = count_;
  }
  return count_ >= MAX_BYTES || (expected_ > 0 && count_ >= expected_);
}

std::size_t char_length_in_block(xylo::ChCodeLib& lib, const uint8_t* bytes, std::size_t remaining) {
  CharAssembler assembler(lib);
  std::size_t used = 0;
  while (used < remaining) {
    if (assembler.add(bytes[used++])) break;
  }
  return used;
}
