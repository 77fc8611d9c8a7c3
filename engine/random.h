// CRandom: the scripts' random numbers, a Mersenne Twister (MT19937) seeded
// with 100 on first use, so a game's sequence is the same on every run
// until a script reseeds it.
#pragma once
#include <memory>

#include <boost/random/mersenne_twister.hpp>

#include "runtime/core/host_class.h"

namespace pitvane::engine {

class CRandom {
 public:
  static HostClassRecord scriptClass;
  static void bindScriptMembers(Class* klass);  // random_binding.cpp
  static CRandom& instance();

  // A new generator with the standard MT19937 seeding; the old state goes.
  void SetSeed(int seed);
  // Uniform in [min, max) in double precision, rounded to float (which can
  // round up to max). An empty or unbounded range (max <= min, a NaN or an
  // infinite bound) gives min rather than drawing forever.
  float Get(float min, float max);

 private:
  CRandom();
  std::unique_ptr<boost::random::mt19937> generator_;
};

}  // namespace pitvane::engine
