// Splitting a text at a plain separator the way a pattern search over the
// text's characters would: a separator only counts where it starts and ends
// on character boundaries of the text, and where the text's characters
// inside it are the separator's own characters, so a multi-byte character
// is never cut.
#pragma once
#include <functional>
#include <string_view>

namespace xylo {
class ChCodeLib;
}

// Calls `piece` for each piece between non-overlapping separators, left to
// right, including empty pieces at either end; once with the whole text when
// the separator never occurs. The separator must not be empty.
void split_at_separator(std::string_view text, std::string_view separator, xylo::ChCodeLib& lib,
                        const std::function<void(std::string_view)>& piece);
