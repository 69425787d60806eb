/*
 * Turns one text into the lines of a box: the text is split at each '$', and every piece is then
 * cut or wrapped to the byte limit.
 */
#include "ui/dialogs/box_text.h"

#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

void AddPiece(std::vector<std::string>& lines, const std::string& piece, size_t maxBytes, bool wrap) {
  // An empty piece must be added here, as the loop below would add no line for it.
  if (!wrap || piece.empty()) {
    lines.push_back(CutText(piece, maxBytes));
    return;
  }
  // With a limit of 4, "abcdefghij" becomes "abcd", "efgh" and "ij".
  for (size_t at = 0; at < piece.size();) {
    size_t n = CutLength(piece.c_str() + at, maxBytes);
    if (n == 0) n = piece.size() - at;  // a limit below one character: keep the rest whole
    lines.push_back(piece.substr(at, n));
    at += n;
  }
}

}  // namespace

std::vector<std::string> SplitBoxText(const char* text, size_t maxBytes, bool wrap) {
  std::vector<std::string> lines;
  const std::string all = text ? text : "";
  size_t start = 0;
  for (;;) {
    const size_t end = all.find('$', start);
    AddPiece(lines, all.substr(start, end == std::string::npos ? std::string::npos : end - start), maxBytes, wrap);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace ostrel
