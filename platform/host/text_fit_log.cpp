// The text-fit check's log.
#include "platform/host/text_fit_log.h"

#include <fstream>
#include <sstream>

namespace ostrel::host {

namespace {

// Tabs and line ends in the text come out as \x09 and \x0A, so the log's own tabs and newlines can
// only be separators, which Fields and the line-by-line reading depend on. The backslash is
// escaped too (\x5C), so a backslash in the output starts an escape every time.
std::string Escaped(const std::string& text) {
  std::string out;
  // Unsigned, so that a byte such as 0xC3 counts as 195 and prints as two digits; a negative char
  // would be widened to FFFFFFC3.
  for (unsigned char c : text) {
    if (c < 32 || c >= 127 || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

// The reverse of Escaped. On false, out holds what was decoded before the bad escape.
bool Unescaped(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // An escape takes four characters: with the backslash at i, the last digit is at i + 3 and
    // must lie inside the text.
    if (i + 3 >= text.size() || text[i + 1] != 'x') return false;
    const std::string hex = text.substr(i + 2, 2);
    // Checked before std::stoi, which would throw on text without digits and would accept a sign
    // or a lone digit.
    if (hex.size() != 2 || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) return false;
    out += char(std::stoi(hex, nullptr, 16));
    // The loop's own ++i steps over the fourth character.
    i += 3;
  }
  return true;
}

std::string RectText(const gui::GuiRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

bool ParseRect(const std::string& text, gui::GuiRect& r) {
  std::istringstream in(text);
  int l = 0, t = 0, rr = 0, b = 0;
  std::string rest;
  // Reading a further word must fail, so "1 2 3 4 5" is refused; r is set only when the whole text
  // fits.
  if (!(in >> l >> t >> rr >> b) || (in >> rest)) return false;
  r = gui::GuiRect(l, t, rr, b);
  return true;
}

// Empty fields are kept: n tabs give n + 1 fields, so a record with an empty text still has its
// full count, and an empty line gives one empty field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
    fields.push_back(line.substr(start, tab - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace

TextFitLogFile::TextFitLogFile(const std::filesystem::path& path) : file_(std::fopen(path.c_str(), "w")) {}

TextFitLogFile::~TextFitLogFile() {
  if (file_) std::fclose(file_);
}

void TextFitLogFile::ScreenDrawn(const std::string& screen) {
  if (!file_) return;
  std::fprintf(file_, "screen\t%s\n", Escaped(screen).c_str());
  std::fflush(file_);
}

void TextFitLogFile::TextCut(const gui::CutText& cut) {
  if (!file_) return;
  std::fprintf(file_, "%s\t%s\t%s\t%s\t%s\n", cut.toBitmap ? "cut-bitmap" : "cut", Escaped(cut.screen).c_str(),
               RectText(cut.box).c_str(), RectText(cut.ink).c_str(), Escaped(cut.text).c_str());
  std::fflush(file_);
}

void TextFitLogFile::TextDrawn(const std::string& screen, const std::string& text) {
  if (!file_) return;
  std::fprintf(file_, "text\t%s\t%s\n", Escaped(screen).c_str(), Escaped(text).c_str());
  std::fflush(file_);
}

void TextFitLogFile::TextOverlapped(const gui::OverlapText& overlap) {
  if (!file_) return;
  std::fprintf(file_, "%s\t%s\t%s\t%s\t%s\t%s\n", overlap.covered ? "covered" : "overlap",
               Escaped(overlap.screen).c_str(), RectText(overlap.ink).c_str(), RectText(overlap.place).c_str(),
               Escaped(overlap.text).c_str(), Escaped(overlap.other).c_str());
  std::fflush(file_);
}

// Records are added to what out already holds, and those read before a bad line stay in it when
// the result is false.
bool ReadTextFitLog(const std::filesystem::path& path, gui::TextFitRecorder& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = Fields(line);
    // The field count is tested first, which keeps the indexing below in range.
    if (f.size() == 2 && f[0] == "screen") {
      std::string screen;
      if (!Unescaped(f[1], screen)) return false;
      out.screens.push_back(screen);
      continue;
    }
    if (f.size() == 3 && f[0] == "text") {
      gui::TextFitRecorder::DrawnText drawn;
      if (!Unescaped(f[1], drawn.screen) || !Unescaped(f[2], drawn.text)) return false;
      out.texts.push_back(drawn);
      continue;
    }
    if (f.size() == 6 && (f[0] == "overlap" || f[0] == "covered")) {
      gui::OverlapText overlap;
      overlap.covered = f[0] == "covered";
      if (!Unescaped(f[1], overlap.screen) || !ParseRect(f[2], overlap.ink) || !ParseRect(f[3], overlap.place) ||
          !Unescaped(f[4], overlap.text) || !Unescaped(f[5], overlap.other))
        return false;
      out.overlaps.push_back(overlap);
      continue;
    }
    gui::CutText cut;
    // The last kind tried, so an empty line, an unknown word or a known word with the wrong number
    // of fields ends the reading here.
    if (f.size() != 5 || (f[0] != "cut" && f[0] != "cut-bitmap") || !Unescaped(f[1], cut.screen) ||
        !ParseRect(f[2], cut.box) || !ParseRect(f[3], cut.ink) || !Unescaped(f[4], cut.text)) {
      return false;
    }
    cut.toBitmap = f[0] == "cut-bitmap";
    out.cuts.push_back(cut);
  }
  return true;
}

}  // namespace ostrel::host
