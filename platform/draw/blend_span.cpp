// Span blending in integer arithmetic: four pixels at a time with SSE2 where
// the target has it, one at a time otherwise and for the tail. Both follow
// the same per-channel formulas as Blend::apply. Invariant relied on: every
// back-screen pixel has alpha 255, so a pixel whose strength is 0 may be
// rewritten with its own value.
#include "platform/draw/blend_span.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pitvane::platform::detail {

namespace {

// Modes whose result at full strength is the source itself.
constexpr bool copiesWhenOpaque(int mode) { return mode == kBlendNone || mode == kBlendAlpha || mode == kBlendAlphaX4; }

// One colour channel; d, s in 0..255, a the strength (1..255, or up to 1020
// for additive x4).
template <int Mode>
inline uint32_t blendChannel(uint32_t d, uint32_t s, uint32_t a) {
  if constexpr (Mode == kBlendAdd || Mode == kBlendAddX4) return std::min<uint32_t>(255, d + (s * a + 127) / 255);
  if constexpr (Mode == kBlendSubtract) return d - std::min(d, mul255(s, a));
  if constexpr (Mode == kBlendMultiply) return d - mul255(mul255(d, 255 - s), a);
  if constexpr (Mode == kBlendInvert) return std::min<uint32_t>(255, d + mul255(255 - s, a) - mul255(d, a));
  if constexpr (copiesWhenOpaque(Mode)) return std::min<uint32_t>(255, d + mul255(s, a) - mul255(d, a));
}

template <int Mode>
inline uint32_t blendPixel(uint32_t dst, uint32_t src, uint32_t a) {
  if (copiesWhenOpaque(Mode) && a == 255) return src | 0xFF000000u;
  return 0xFF000000u | blendChannel<Mode>(dst >> 16 & 0xFF, src >> 16 & 0xFF, a) << 16 |
         blendChannel<Mode>(dst >> 8 & 0xFF, src >> 8 & 0xFF, a) << 8 | blendChannel<Mode>(dst & 0xFF, src & 0xFF, a);
}

template <int Mode, bool Transparent>
void blendScalar(uint32_t* dst, const uint32_t* src, int count, const DrawState& state) {
  const uint32_t constantStrength = state.strength[255];
  for (int i = 0; i < count; ++i) {
    uint32_t a = Transparent ? state.strength[src[i] >> 24] : constantStrength;
    if (a != 0) dst[i] = blendPixel<Mode>(dst[i], src[i], a);
  }
}

#if defined(__SSE2__)

// Additive x4 strengths exceed 16-bit products; it stays scalar (rare).
constexpr bool vectorised(int mode) { return mode != kBlendAddX4; }

// x * y / 255 rounded per 16-bit lane, as mul255; products stay below 65536.
// (t + (t >> 8)) >> 8 equals (t * 257) >> 16: the bits t * 257 has beyond
// 256 * (t + (t >> 8)) are below 256 and cannot carry into bit 16.
inline __m128i mul255x8(__m128i x, __m128i y) {
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, y), _mm_set1_epi16(128));
  return _mm_mulhi_epu16(t, _mm_set1_epi16(257));
}

// Strength of four source pixels, one per 32-bit lane.
template <int Mode, bool Transparent>
inline __m128i strength4(__m128i src, const uint32_t* srcWords, const DrawState& state) {
  if constexpr (!Transparent) {
    return _mm_set1_epi32(state.strength[255]);
  } else if constexpr (Mode == kBlendNone) {
    return _mm_srli_epi32(src, 24);
  } else if constexpr (Mode == kBlendAlphaX4) {
    return _mm_setr_epi32(state.strength[srcWords[0] >> 24], state.strength[srcWords[1] >> 24],
                          state.strength[srcWords[2] >> 24], state.strength[srcWords[3] >> 24]);
  } else {
    // mul255(alpha, param) in the low 16 bits of each lane; the high halves stay 0.
    return mul255x8(_mm_srli_epi32(src, 24), _mm_set1_epi32(state.blend.param));
  }
}

// The channel formulas on two pixels widened to 16-bit lanes.
template <int Mode>
inline __m128i blendChannels(__m128i d, __m128i s, __m128i a) {
  const __m128i full = _mm_set1_epi16(255);
  if constexpr (Mode == kBlendAdd) {
    __m128i q = _mm_add_epi16(_mm_mullo_epi16(s, a), _mm_set1_epi16(127));
    // q / 255 for q < 65280: (q + 1 + q / 256) / 256.
    __m128i quotient = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(q, _mm_set1_epi16(1)), _mm_srli_epi16(q, 8)), 8);
    return _mm_add_epi16(d, quotient);
  } else if constexpr (Mode == kBlendSubtract) {
    return _mm_subs_epu16(d, mul255x8(s, a));
  } else if constexpr (Mode == kBlendMultiply) {
    return _mm_sub_epi16(d, mul255x8(mul255x8(d, _mm_sub_epi16(full, s)), a));
  } else if constexpr (Mode == kBlendInvert) {
    return _mm_sub_epi16(_mm_add_epi16(d, mul255x8(_mm_sub_epi16(full, s), a)), mul255x8(d, a));
  } else {
    return _mm_sub_epi16(_mm_add_epi16(d, mul255x8(s, a)), mul255x8(d, a));
  }
}

template <int Mode, bool Transparent>
void blendSpan(uint32_t* dst, const uint32_t* src, int count, const DrawState& state) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i a = strength4<Mode, Transparent>(s, src + i, state);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
    __m128i* out = reinterpret_cast<__m128i*>(dst + i);
    if (copiesWhenOpaque(Mode) && _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(255))) == 0xFFFF) {
      _mm_storeu_si128(out, _mm_or_si128(s, opaque));
      continue;
    }
    __m128i d = _mm_loadu_si128(out);
    // Each pixel's strength repeated over its four 16-bit channel lanes.
    __m128i a16 = _mm_packs_epi32(a, a);
    a16 = _mm_unpacklo_epi16(a16, a16);
    __m128i low =
        blendChannels<Mode>(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi32(a16, a16));
    __m128i high =
        blendChannels<Mode>(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi32(a16, a16));
    // Saturating to 0..255 is the formulas' final clamp.
    _mm_storeu_si128(out, _mm_or_si128(_mm_packus_epi16(low, high), opaque));
  }
  blendScalar<Mode, Transparent>(dst + i, src + i, count - i, state);
}

#else

constexpr bool vectorised(int) { return false; }
template <int Mode, bool Transparent>
void blendSpan(uint32_t* dst, const uint32_t* src, int count, const DrawState& state) {
  blendScalar<Mode, Transparent>(dst, src, count, state);
}

#endif

template <int Mode>
SpanBlender blenderFor(bool transparent) {
  if constexpr (vectorised(Mode)) return transparent ? blendSpan<Mode, true> : blendSpan<Mode, false>;
  return transparent ? blendScalar<Mode, true> : blendScalar<Mode, false>;
}

}  // namespace

SpanBlender selectSpanBlender(int mode, bool transparent) {
  switch (mode) {
    case kBlendAlpha:
      return blenderFor<kBlendAlpha>(transparent);
    case kBlendAdd:
      return blenderFor<kBlendAdd>(transparent);
    case kBlendSubtract:
      return blenderFor<kBlendSubtract>(transparent);
    case kBlendInvert:
      return blenderFor<kBlendInvert>(transparent);
    case kBlendMultiply:
      return blenderFor<kBlendMultiply>(transparent);
    case kBlendAlphaX4:
      return blenderFor<kBlendAlphaX4>(transparent);
    case kBlendAddX4:
      return blenderFor<kBlendAddX4>(transparent);
    default:
      return blenderFor<kBlendNone>(transparent);
  }
}

}  // namespace pitvane::platform::detail
