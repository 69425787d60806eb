#include "platform/charset/charset.h"

#include <cerrno>
#include <iconv.h>

namespace ostrel::charset {
namespace {

// Room for the output to start with: no conversion here more than doubles.
constexpr size_t kGrowthFactor = 2;
constexpr size_t kSlack = 16;

}  // namespace

std::optional<std::string> ConvertCharset(const char* to, const char* from, std::string_view bytes) {
  iconv_t cd = iconv_open(to, from);
  if (cd == iconv_t(-1)) return std::nullopt;
  std::string output(bytes.size() * kGrowthFactor + kSlack, '\0');
  char* in = const_cast<char*>(bytes.data());  // iconv's interface is not const-correct
  size_t inLeft = bytes.size();
  size_t used = 0;
  bool ok = true;
  while (ok) {
    char* out = output.data() + used;
    size_t outLeft = output.size() - used;
    size_t result = iconv(cd, inLeft ? &in : nullptr, &inLeft, &out, &outLeft);
    used = output.size() - outLeft;
    if (result != size_t(-1) && inLeft == 0) break;
    ok = result == size_t(-1) && errno == E2BIG;
    if (ok) output.resize(output.size() * 2);
  }
  iconv_close(cd);
  if (!ok) return std::nullopt;
  output.resize(used);
  return output;
}

}  // namespace ostrel::charset
