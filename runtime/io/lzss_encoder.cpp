#include "runtime/io/lzss_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

using namespace lzss;

LzssEncoder::LzssEncoder(ByteSink& sink) : sink_(sink) {
  std::fill(std::begin(parent_), std::end(parent_), NONE);
  std::fill(std::begin(left_), std::end(left_), NONE);
  std::fill(std::begin(right_), std::end(right_), NONE);
}

void LzssEncoder::start() {
  std::fill(std::begin(right_) + ROOTS, std::end(right_), NONE);
  std::fill(std::begin(parent_), std::begin(parent_) + WINDOW_SIZE, NONE);
  std::memset(text_, 0, sizeof text_);
  code_[0] = 0;
  code_length_ = 1;
  mask_ = 1;
  s_ = 0;
  r_ = START_POSITION;
  look_ahead_ = 0;
  match_position_ = 0;
  match_length_ = 0;
  phase_ = FILLING;
}

// The 18 positions before r go in nearest first: equal keys replace the node
// met, so the farthest of a run of equal bytes ends up in the tree and is
// the match found for r (20 zero bytes code as a match at 4060).
void LzssEncoder::insert_first_look_ahead() {
  for (int i = 1; i <= MAX_MATCH; ++i) insert_node(r_ - i);
  insert_node(r_);
}

// Matches shorter than three bytes cost more than literals; the match found
// may run past the data that remains, so it is cut to the look-ahead.
void LzssEncoder::code_item() {
  if (match_length_ > look_ahead_) match_length_ = look_ahead_;
  if (match_length_ < MIN_MATCH) {
    match_length_ = 1;
    code_[0] = static_cast<uint8_t>(code_[0] | mask_);
    code_[code_length_++] = text_[r_];
  } else {
    code_[code_length_++] = static_cast<uint8_t>(match_position_ & 0xFF);
    code_[code_length_++] = static_cast<uint8_t>(((match_position_ >> 4) & 0xF0) | (match_length_ - MIN_MATCH));
  }
  mask_ <<= 1;
  if (mask_ == 0x100) {
    sink_.put(code_, static_cast<std::size_t>(code_length_));
    code_[0] = 0;
    code_length_ = 1;
    mask_ = 1;
  }
  last_match_length_ = match_length_;
  shift_count_ = 0;
  phase_ = SHIFTING;
}

void LzssEncoder::shift_in(uint8_t byte) {
  delete_node(s_);
  text_[s_] = byte;
  if (s_ < MAX_MATCH - 1) text_[s_ + WINDOW_SIZE] = byte;
  s_ = (s_ + 1) & WINDOW_MASK;
  r_ = (r_ + 1) & WINDOW_MASK;
  insert_node(r_);
}

// At the end of the input the window slides on without new bytes and the
// look-ahead shrinks; an empty look-ahead has nothing left to match.
void LzssEncoder::shift_empty() {
  delete_node(s_);
  s_ = (s_ + 1) & WINDOW_MASK;
  r_ = (r_ + 1) & WINDOW_MASK;
  if (--look_ahead_ > 0) insert_node(r_);
}

void LzssEncoder::write(const uint8_t* bytes, std::size_t count) {
  if (phase_ == FINISHED) return;
  if (phase_ == NOT_STARTED) start();
  const uint8_t* end = bytes + count;
  if (phase_ == FILLING) {
    while (look_ahead_ < MAX_MATCH && bytes < end) text_[r_ + look_ahead_++] = *bytes++;
    if (look_ahead_ < MAX_MATCH) return;
    insert_first_look_ahead();
    code_item();
  }
  while (bytes < end) {
    shift_in(*bytes++);
    if (++shift_count_ == last_match_length_) code_item();
  }
}

void LzssEncoder::finish() {
  if (phase_ == FINISHED) return;
  if (phase_ == NOT_STARTED) start();
  if (phase_ == FILLING) {
    if (look_ahead_ == 0) {
      phase_ = FINISHED;
      return;
    }
    insert_first_look_ahead();
    code_item();
  }
  for (;;) {
    while (shift_count_ < last_match_length_) {
      ++shift_count_;
      shift_empty();
    }
    if (look_ahead_ <= 0) break;
    code_item();
  }
  if (code_length_ > 1) sink_.put(code_, static_cast<std::size_t>(code_length_));
  phase_ = FINISHED;
}

namespace {
uint64_t load_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The first index in [1, MAX_MATCH) where the two keys differ, or MAX_MATCH
// when bytes 1 to 17 are all equal. Eight bytes at a time: on very
// repetitive input nearly every comparison runs the whole length, and a
// byte loop there takes most of the encoder's time.
int first_difference(const uint8_t* key, const uint8_t* other) {
  static_assert(MAX_MATCH == 18, "two words and one byte cover bytes 1 to 17");
  for (int at = 1; at < 17; at += 8) {
    uint64_t diff = load_word(key + at) ^ load_word(other + at);
    if (diff != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return at + std::countr_zero(diff) / 8;
      else
        return at + std::countl_zero(diff) / 8;
    }
  }
  return key[17] == other[17] ? MAX_MATCH : 17;
}
}  // namespace

// Walks the tree of the position's first byte comparing the 17 bytes after
// it; the longest common prefix met is the match, the first one met winning
// ties. A node with all 18 bytes equal is replaced by the new position, which
// is nearer and so stays in the window longer.
void LzssEncoder::insert_node(int position) {
  const uint8_t* key = &text_[position];
  int node = ROOTS + key[0];
  int cmp = 1;
  right_[position] = left_[position] = NONE;
  match_length_ = 0;
  for (;;) {
    int32_t* next = cmp >= 0 ? &right_[node] : &left_[node];
    if (*next == NONE) {
      *next = position;
      parent_[position] = node;
      return;
    }
    node = *next;
    const uint8_t* other = &text_[node];
    int i = first_difference(key, other);
    if (i < MAX_MATCH) cmp = key[i] - other[i];
    if (i > match_length_) {
      match_position_ = node;
      match_length_ = i;
      if (i >= MAX_MATCH) break;
    }
  }
  parent_[position] = parent_[node];
  left_[position] = left_[node];
  right_[position] = right_[node];
  parent_[left_[node]] = position;
  parent_[right_[node]] = position;
  replace_link(node, position);
  parent_[node] = NONE;
}

// Points the parent of old_child at new_child instead.
void LzssEncoder::replace_link(int old_child, int new_child) {
  int up = parent_[old_child];
  if (right_[up] == old_child)
    right_[up] = new_child;
  else
    left_[up] = new_child;
}

// A node with two children is replaced by the rightmost node of its left
// subtree, the greatest key below it, which keeps the tree ordered.
void LzssEncoder::delete_node(int position) {
  if (parent_[position] == NONE) return;
  int replacement;
  if (right_[position] == NONE) {
    replacement = left_[position];
  } else if (left_[position] == NONE) {
    replacement = right_[position];
  } else {
    replacement = left_[position];
    if (right_[replacement] != NONE) {
      do replacement = right_[replacement];
      while (right_[replacement] != NONE);
      right_[parent_[replacement]] = left_[replacement];
      parent_[left_[replacement]] = parent_[replacement];
      left_[replacement] = left_[position];
      parent_[left_[position]] = replacement;
    }
    right_[replacement] = right_[position];
    parent_[right_[position]] = replacement;
  }
  parent_[replacement] = parent_[position];
  replace_link(position, replacement);
  parent_[position] = NONE;
}
