// Writers of the user's strings and fonts files for the suites, written from
// the file forms (they share no code with the readers).
#pragma once
#include <map>
#include <string>
#include <vector>

namespace ostrel::testing {

// A strings file: version line, name line, then per message a number line,
// an English line (both skipped by the reader) and the text line, CR LF
// ended. Messages not in texts get "T<number>". count limits the messages.
inline std::string CustomStringsFile(const std::string& version, const std::string& name,
                                     const std::map<int, std::string>& texts = {}, int count = 1154) {
  std::string file = version + "\r\n" + name + "\r\n";
  for (int n = 0; n < count; ++n) {
    auto it = texts.find(n);
    file += std::to_string(n) + "\r\nEnglish " + std::to_string(n) + "\r\n";
    file += (it != texts.end() ? it->second : "T" + std::to_string(n)) + "\r\n";
  }
  return file;
}

// One glyph of a fonts file: its width and rows ('*' set, '.' clear).
struct FontGlyph {
  int width = 0;
  std::vector<std::string> rows;
};
struct FontRange {
  int height = 0, first = 0, last = 0, bytesPerLine = 0;
  std::vector<FontGlyph> glyphs;  // last - first + 1, unless a test wants otherwise
};
struct FontDefinition {
  std::string names;  // blank-separated slot names
  std::vector<FontRange> ranges;
};

inline std::string CustomFontsFile(const std::vector<FontDefinition>& fonts) {
  std::string file = "1 " + std::to_string(fonts.size()) + "\r\n";
  for (const FontDefinition& font : fonts) {
    file += "// font\r\n" + font.names + "\r\n" + std::to_string(font.ranges.size()) + " 0\r\n";
    for (const FontRange& range : font.ranges) {
      file += std::to_string(range.height) + " " + std::to_string(range.first) + " " + std::to_string(range.last) +
              " " + std::to_string(range.bytesPerLine) + "\r\n";
      int code = range.first;
      for (const FontGlyph& glyph : range.glyphs) {
        file += std::to_string(code++) + " " + std::to_string(glyph.width) + "\r\n";
        for (const std::string& row : glyph.rows) file += row + "\r\n";
      }
    }
  }
  return file;
}

}  // namespace ostrel::testing
