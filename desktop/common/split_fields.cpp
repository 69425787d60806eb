/*
 * Cuts a text at each separator in one scan; the fields are views into the caller's text, which
 * must outlive them.
 */
#include "desktop/common/split_fields.h"

namespace ostrel::desktop {

std::vector<std::string_view> SplitFields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  for (size_t from = 0;;) {
    const size_t at = text.find(separator, from);
    fields.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return fields;
    from = at + 1;
  }
}

}  // namespace ostrel::desktop
