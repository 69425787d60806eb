// The key stream of the binary configuration form. It only hides the text
// from a casual look: it is neither an integrity check nor a secret.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {

struct ConfigScrambleKey {
  uint8_t key[10];
  uint8_t modulus;
};

inline constexpr ConfigScrambleKey kConfigScrambleKey = {{'O', 's', 't', 'r', 'e', 'l', 'M', 'a', 'p', '7'}, 5};

}  // namespace ostrel
