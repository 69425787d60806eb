#include "frame/language/custom_fonts.h"

#include <string>

#include "frame/language/custom_strings.h"
#include "platform/gui/text/font_chain.h"

namespace ostrel {
namespace {

constexpr std::string_view kFileName = "CustomFonts";
constexpr size_t kMaxToken = 127;
constexpr int kMaxNumberDigits = 9;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr std::string_view kNavSymbolName = "NavSymbol";
// Past the named slots: the navigation symbol font's role.
constexpr int kNavSymbolIndex = gui::kNamedFontSlotCount;

// The named slot a name of a names line stands for, kNavSymbolIndex for the
// symbol font, or -1.
int SlotOfName(std::string_view name) {
  for (int slot = 0; slot < gui::kNamedFontSlotCount; ++slot) {
    if (name == gui::BuiltInFontName(static_cast<gui::BuiltInFontId>(slot))) return slot;
  }
  return name == kNavSymbolName ? kNavSymbolIndex : -1;
}

// Calls take(slot) for every name of the line that is a slot name.
template <typename Take>
void ForEachSlotName(std::string_view names, Take take) {
  while (!names.empty()) {
    size_t blank = names.find(' ');
    int slot = SlotOfName(names.substr(0, blank));
    if (slot >= 0) take(slot);
    names = blank == std::string_view::npos ? std::string_view{} : names.substr(blank + 1);
  }
}

bool NamesASlot(std::string_view line) {
  bool any = false;
  ForEachSlotName(line, [&any](int) { any = true; });
  return any;
}

// Numbers, words and lines of the fonts file.
class FontFileReader {
 public:
  explicit FontFileReader(std::string_view data) : data_(data) {}

  // A decimal number without sign, of at most nine digits.
  bool Number(long& value) {
    SkipBlanks();
    int digits = 0;
    value = 0;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      if (++digits > kMaxNumberDigits) return false;
      value = value * 10 + (data_[pos_++] - '0');
    }
    return digits > 0;
  }
  // A run of non-blank characters of at most kMaxToken characters.
  bool Word(std::string_view& word) {
    SkipBlanks();
    size_t start = pos_;
    while (pos_ < data_.size() && !IsBlank(data_[pos_])) ++pos_;
    word = data_.substr(start, pos_ - start);
    return !word.empty() && word.size() <= kMaxToken;
  }
  // The rest of the current line up to its CR or LF; false at the end.
  bool Line(std::string_view& line) {
    if (pos_ >= data_.size()) return false;
    size_t end = data_.find('\n', pos_);
    if (end == std::string_view::npos) end = data_.size();
    line = data_.substr(pos_, end - pos_);
    pos_ = end < data_.size() ? end + 1 : end;
    if (size_t cr = line.find('\r'); cr != std::string_view::npos) line = line.substr(0, cr);
    return true;
  }
  bool SkipLine() {
    std::string_view ignored;
    return Line(ignored);
  }
  // Moves on from inside a damaged font definition to the names line of the
  // next one: the next line that names a font slot and is followed by two
  // numbers (the range count). False when no such line follows.
  bool ToNextNamesLine() {
    // From the start of the line where reading stopped: the token that broke
    // the font may be the first of the next font's lines. The damaged font's
    // own names line lies before it.
    const size_t lineEnd = pos_ == 0 ? std::string_view::npos : data_.rfind('\n', pos_ - 1);
    pos_ = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    while (pos_ < data_.size()) {
      const size_t start = pos_;
      std::string_view line;
      Line(line);
      if (!NamesASlot(line)) continue;
      FontFileReader after(data_.substr(pos_));
      long rangeCount = 0, unused = 0;
      if (after.Number(rangeCount) && after.Number(unused)) {
        pos_ = start;
        return true;
      }
    }
    return false;
  }

 private:
  void SkipBlanks() {
    while (pos_ < data_.size() && IsBlank(data_[pos_])) ++pos_;
  }
  std::string_view data_;
  size_t pos_ = 0;
};

struct RangeHeader {
  long height = 0, first = 0, last = 0, bytesPerLine = 0;
};

bool ReadRangeHeader(FontFileReader& in, RangeHeader& h) {
  if (!in.Number(h.height) || !in.Number(h.first) || !in.Number(h.last) || !in.Number(h.bytesPerLine)) return false;
  return h.height >= 1 && h.height <= kCustomFontMaxHeight && h.first <= h.last && h.last <= 0xFFFF &&
         h.bytesPerLine >= 1 && h.bytesPerLine <= kCustomFontMaxBytesPerLine;
}

// The rows of one glyph of width w at column x0.
bool ReadGlyphRows(FontFileReader& in, CustomFontRange& range, long x0, long w) {
  const long rowBits = range.record.bytesPerLine * 8L;
  for (long r = 0; r < range.record.height; ++r) {
    std::string_view row;
    if (!in.Word(row) || static_cast<long>(row.size()) != w) return false;
    for (long j = 0; j < w; ++j) {
      if (row[j] != '*') continue;
      long position = x0 + r * rowBits + j;
      range.strip[position / 8] |= static_cast<uint8_t>(0x80 >> (position % 8));
    }
  }
  return true;
}

bool ReadGlyphs(FontFileReader& in, CustomFontRange& range) {
  const long columns = range.record.bytesPerLine * 8L;
  long x0 = 0;
  const int count = range.record.last - range.record.first + 1;
  for (int i = 0; i < count; ++i) {
    long code = 0, width = 0;
    if (!in.Number(code) || !in.Number(width)) return false;
    if (width > kCustomFontMaxWidth || x0 + width > columns) return false;
    range.offsets[i] = static_cast<uint16_t>(x0);
    if (width != 0 && !ReadGlyphRows(in, range, x0, width)) return false;
    x0 += width;
  }
  range.offsets[count] = static_cast<uint16_t>(x0);
  return true;
}

class FontFileParser {
 public:
  explicit FontFileParser(std::string_view data) : in_(data), set_(std::make_unique<CustomFontSet>()) {}

  std::unique_ptr<CustomFontSet> Parse() {
    long unused = 0, definitions = 0;
    if (!in_.Number(unused) || !in_.Number(definitions) || definitions > kCustomFontMaxDefinitions) return nullptr;
    long taken = 0;
    bool atNamesLine = false;
    for (long d = 0; d < definitions; ++d) {
      const size_t ranges = set_->ranges.size();
      const size_t stripBytes = stripBytes_;
      if (ReadDefinition(atNamesLine)) {
        ++taken;
        atNamesLine = false;
        continue;
      }
      // Only the damaged font is refused: its ranges go, its slots keep
      // what they had, and reading goes on with the next font.
      set_->ranges.resize(ranges);
      stripBytes_ = stripBytes;
      atNamesLine = in_.ToNextNamesLine();
      if (!atNamesLine) break;
    }
    if (definitions > 0 && taken == 0) return nullptr;
    return std::move(set_);
  }

 private:
  // From the rest of the line before the definition, or from its names line
  // when reading was moved there past a damaged font.
  bool ReadDefinition(bool atNamesLine) {
    std::string_view names;
    if (!atNamesLine && (!in_.SkipLine() || !in_.SkipLine())) return false;
    if (!in_.Line(names)) return false;
    long rangeCount = 0, unused = 0;
    if (!in_.Number(rangeCount) || !in_.Number(unused) || rangeCount < 1 || rangeCount > kCustomFontMaxRanges)
      return false;
    const size_t firstRange = set_->ranges.size();
    for (long r = 0; r < rangeCount; ++r) {
      if (!ReadRange()) return false;
    }
    for (size_t i = firstRange + 1; i < set_->ranges.size(); ++i)
      set_->ranges[i - 1]->record.next = &set_->ranges[i]->record;
    AssignSlots(names, &set_->ranges[firstRange]->record);
    return true;
  }

  bool ReadRange() {
    RangeHeader h;
    if (!ReadRangeHeader(in_, h)) return false;
    const size_t stripBytes = static_cast<size_t>(h.height) * static_cast<size_t>(h.bytesPerLine);
    stripBytes_ += stripBytes;
    if (stripBytes_ > kCustomFontMaxStripBytes) return false;
    auto range = std::make_unique<CustomFontRange>();
    range->strip.assign(stripBytes, 0);
    range->offsets.assign(static_cast<size_t>(h.last - h.first + 2), 0);
    gui::GuiFont& f = range->record;
    f.type = 1;
    f.ascent = f.height = static_cast<uint8_t>(h.height);
    f.descent = 0;
    f.bytesPerLine = static_cast<uint16_t>(h.bytesPerLine);
    f.first = static_cast<uint16_t>(h.first);
    f.last = static_cast<uint16_t>(h.last);
    f.offsets = range->offsets.data();
    f.strip = range->strip.data();
    if (!ReadGlyphs(in_, *range) || !gui::IsFontRecordSound(f)) return false;
    set_->ranges.push_back(std::move(range));
    return true;
  }

  // Every name of the line that is a slot name takes the font; others are ignored.
  void AssignSlots(std::string_view names, const gui::GuiFont* font) {
    ForEachSlotName(names, [&](int slot) {
      if (slot == kNavSymbolIndex) {
        set_->navSymbol = font;
      } else {
        set_->slots[size_t(slot)] = font;
      }
    });
  }

  FontFileReader in_;
  std::unique_ptr<CustomFontSet> set_;
  size_t stripBytes_ = 0;
};

std::unique_ptr<CustomFontSet>& Loaded() {
  static std::unique_ptr<CustomFontSet> loaded;
  return loaded;
}

// Sets no longer current, kept because font slots may still point into them.
std::vector<std::unique_ptr<CustomFontSet>>& Retired() {
  static std::vector<std::unique_ptr<CustomFontSet>> retired;
  return retired;
}

}  // namespace

std::unique_ptr<CustomFontSet> ParseCustomFonts(std::string_view file) { return FontFileParser(file).Parse(); }

void LoadCustomFonts() {
  ResetCustomFonts();
  if (!HasCustomStrings()) return;
  std::string bytes;
  if (!ReadCustomFile(kFileName, bytes)) return;
  Loaded() = ParseCustomFonts(bytes);
}

bool CustomFontsLoaded() { return Loaded() != nullptr; }

const gui::GuiFont* CustomSlotFont(int slot) {
  if (!Loaded() || slot < 0 || slot >= gui::kNamedFontSlotCount) return nullptr;
  return Loaded()->slots[slot];
}

const gui::GuiFont* CustomNavSymbolFont() { return Loaded() ? Loaded()->navSymbol : nullptr; }

void ResetCustomFonts() {
  if (Loaded()) Retired().push_back(std::move(Loaded()));
}

}  // namespace ostrel
