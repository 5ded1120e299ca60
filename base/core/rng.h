// Random numbers reseeded from the clock, as the models ask for. Seeded from the virtual time of day,
// a run is reproducible; seeded from the real clock it is not.
#pragma once

#include <cstdint>
#include <cstring>

namespace oxa {

class Rng {
 public:
  // Reseeds from a timer reading in seconds (fractions count).
  void Reseed(double timerSeconds) {
    std::uint64_t bits = 0;
    static_assert(sizeof bits == sizeof timerSeconds);
    std::memcpy(&bits, &timerSeconds, sizeof bits);
    state_ = bits ^ 0x9E3779B97F4A7C15ull;
  }
  // Uniform in [0, 1).
  double Next() { return static_cast<double>(NextBits() >> 11) * 0x1.0p-53; }

 private:
  // splitmix64
  std::uint64_t NextBits() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t state_ = 0x853C49E6748FEA9Bull;
};

}  // namespace oxa
