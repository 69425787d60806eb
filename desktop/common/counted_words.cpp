#include "desktop/common/counted_words.h"

namespace ostrel::desktop {

std::string Counted(uint64_t count, std::string_view one, std::string_view many) {
  std::string text = std::to_string(count);
  text += ' ';
  text += count == 1 ? one : many;
  return text;
}

}  // namespace ostrel::desktop
