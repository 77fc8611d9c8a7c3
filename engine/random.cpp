// CRandom: the one seeded generator scripts draw from.
#include "engine/random.h"

#include <cmath>

#include <boost/random/uniform_real_distribution.hpp>

namespace pitvane::engine {

CRandom& CRandom::instance() {
  static CRandom random;
  return random;
}

CRandom::CRandom() : generator_(std::make_unique<boost::random::mt19937>(100u)) {}

void CRandom::SetSeed(int seed) { generator_ = std::make_unique<boost::random::mt19937>(static_cast<uint32_t>(seed)); }

// The distribution redraws while a result rounds up to max, which never ends
// for a range that is empty or not finite; those give min.
float CRandom::Get(float min, float max) {
  double low = min, high = max;
  if (!(low < high) || !std::isfinite(high - low)) return min;
  boost::random::uniform_real_distribution<double> uniform(low, high);
  return static_cast<float>(uniform(*generator_));
}

}  // namespace pitvane::engine
