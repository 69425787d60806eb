// A text cut into the fields between its separators: a list the user gave
// ("a,b,c") or a record the tools write and read back. Every separator
// parts two fields, so "" is one empty field and "a," two.
#pragma once
#include <string_view>
#include <vector>

namespace ostrel::desktop {

std::vector<std::string_view> SplitFields(std::string_view text, char separator);

}  // namespace ostrel::desktop
