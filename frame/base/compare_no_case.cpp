/*
 * Walks two texts byte by byte and folds letter case as it goes, reading the end of a view as a
 * zero byte so that both kinds of ending compare alike.
 */
#include "frame/base/compare_no_case.h"

#include <cstdint>

#include "platform/storage/code_page.h"

namespace ostrel {
namespace {

// The byte at i, or 0 past the end of the view.
unsigned char At(std::string_view text, size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

}  // namespace

int CompareNoCase(std::string_view a, std::string_view b) {
  for (size_t i = 0;; ++i) {
    unsigned char ca = At(a, i);
    unsigned char cb = At(b, i);
    if (ca != cb) {
      auto fa = static_cast<int8_t>(storage::FoldUpperCp1252(ca));
      auto fb = static_cast<int8_t>(storage::FoldUpperCp1252(cb));
      // Signed values put bytes from 0x80 up before ASCII: 0xC4 against 'A' gives -60 - 65 = -125.
      if (fa != fb) return fa - fb;
    }
    if (ca == 0) return 0;
  }
}

int CompareNoCaseN(std::string_view a, std::string_view b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = At(a, i);
    unsigned char cb = At(b, i);
    // A blank ends a text only where the other has ended: "AB CD" equals "AB", but "A B" against
    // "AB" gives -1.
    bool endA = ca == 0 || (ca == ' ' && cb == 0);
    bool endB = cb == 0 || (cb == ' ' && ca == 0);
    if (endA && endB) return 0;
    unsigned char fa = storage::FoldUpperCp1252(ca);
    unsigned char fb = storage::FoldUpperCp1252(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  return 0;
}

}  // namespace ostrel
