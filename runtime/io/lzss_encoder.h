// Incremental LZSS encoder with a binary-tree match finder. It keeps its
// whole state between calls, so the compressed bytes are the same however the
// input is split across writes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/io/lzss_format.h"

class LzssEncoder {
 public:
  explicit LzssEncoder(lzss::ByteSink& sink);
  LzssEncoder(const LzssEncoder&) = delete;
  LzssEncoder& operator=(const LzssEncoder&) = delete;

  // Feeds input; finished groups go to the sink. Nothing happens once the
  // encoder has finished.
  void write(const uint8_t* bytes, std::size_t count);
  // Codes what is left of the look-ahead and writes the last group. A
  // second call does nothing.
  void finish();
  bool finished() const { return phase_ == FINISHED; }

 private:
  static constexpr int NONE = lzss::WINDOW_SIZE;       // "no node" in the tree links
  static constexpr int ROOTS = lzss::WINDOW_SIZE + 1;  // right_[ROOTS + byte] roots a tree
  static constexpr int NOT_STARTED = 0, FILLING = 1, SHIFTING = 2, FINISHED = -1;

  void start();
  void insert_first_look_ahead();
  void code_item();
  void shift_in(uint8_t byte);
  void shift_empty();
  void insert_node(int position);
  void delete_node(int position);
  void replace_link(int old_child, int new_child);

  lzss::ByteSink& sink_;
  int phase_ = NOT_STARTED;
  uint8_t code_[17] = {};
  int code_length_ = 1;
  int mask_ = 1;
  int s_ = 0;
  int r_ = lzss::START_POSITION;
  int look_ahead_ = 0;
  int shift_count_ = 0;
  int last_match_length_ = 0;
  int match_position_ = 0;
  int match_length_ = 0;
  // The window followed by a copy of its first 17 bytes, so that a
  // comparison of 18 bytes never has to wrap.
  uint8_t text_[lzss::WINDOW_SIZE + lzss::MAX_MATCH - 1] = {};
  int32_t parent_[lzss::WINDOW_SIZE + 1];
  int32_t left_[lzss::WINDOW_SIZE + 1];
  int32_t right_[lzss::WINDOW_SIZE + 257];
};
