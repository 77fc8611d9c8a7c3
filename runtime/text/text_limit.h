// The longest text the runtime builds out of smaller ones: by concatenation,
// by formatting and by printing containers. Text grows by doubling in a few
// lines of script, and shared structure prints once per path; past this
// length such growth is an error the script can catch instead of an
// exhausted memory. Game scripts print and join far less; bulk data goes
// through a MemoryStream, which holds more.
#pragma once
#include <cstddef>

constexpr std::size_t MAX_TEXT_LENGTH = std::size_t{1} << 24;

// True, with RuntimeError raised, when a text of `length` bytes would pass
// MAX_TEXT_LENGTH.
bool text_too_long(std::size_t length);
