// Splitting a text at a plain separator the way a pattern search over the
// text's characters would: a separator only counts where it starts and ends
// on character boundaries of the text, and where the text's characters
// inside it are the separator's own characters, so a multi-byte character
// is never cut.
#pragma once
#include <cstddef>
#include <string_view>

namespace xylo {
class ChCodeLib;
}

// The end of the first separator at or after `from` (a character boundary of
// `text`), with its start in `at`; 0 when there is none. The separator must
// not be empty.
std::size_t find_separator(std::string_view text, std::size_t from, std::string_view separator, xylo::ChCodeLib& lib,
                           std::size_t& at);

// Calls `piece` for each piece between non-overlapping separators, left to
// right, including empty pieces at either end; once with the whole text when
// the separator never occurs. The separator must not be empty. A template so
// that each piece costs a direct call, not a type-erased one.
template <class Piece>
void split_at_separator(std::string_view text, std::string_view separator, xylo::ChCodeLib& lib, Piece&& piece) {
  std::size_t start = 0;
  std::size_t at = 0;
  while (std::size_t end = find_separator(text, start, separator, lib, at)) {
    piece(text.substr(start, at - start));
    start = end;
  }
  piece(text.substr(start));
}
