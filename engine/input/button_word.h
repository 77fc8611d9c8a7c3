// Button words and the histories that hold them. A button word is a 32-bit
// mask of pad bits: 0x1 down, 0x2 left, 0x4 right, 0x8 up, and button n at
// 0x10 << (n - 1) up to 0x80000000. Words are unsigned here so that button 28
// is an ordinary bit; scripts see them as signed Ints.
//
// A history holds exactly kHistoryLength words, newest at index 0; pushing a
// word at the front drops the oldest.
#pragma once
#include <boost/circular_buffer.hpp>
#include <boost/unordered_map.hpp>

#include <cstdint>

namespace pitvane::engine {

using ButtonWord = std::uint32_t;
using ButtonHistory = boost::circular_buffer<ButtonWord>;
// Button bits -> the history index from which they count as held.
using ConsumedTable = boost::unordered_map<ButtonWord, std::int32_t>;

inline constexpr int kHistoryLength = 120;

inline constexpr ButtonWord kDown = 0x1;
inline constexpr ButtonWord kLeft = 0x2;
inline constexpr ButtonWord kRight = 0x4;
inline constexpr ButtonWord kUp = 0x8;
inline constexpr ButtonWord kDirections = 0xF;
inline constexpr ButtonWord kButtons = ~kDirections;

// The word an actor facing the other way sees: left and right exchanged,
// everything else kept (both held stays both).
constexpr ButtonWord mirrorWord(ButtonWord word) {
  ButtonWord swapped = ((word & kLeft) ? kRight : 0) | ((word & kRight) ? kLeft : 0);
  return (word & ~(kLeft | kRight)) | swapped;
}

// A history as it is right after start: kHistoryLength zero words.
inline ButtonHistory makeEmptyHistory() { return ButtonHistory(kHistoryLength, kHistoryLength, 0); }

}  // namespace pitvane::engine
