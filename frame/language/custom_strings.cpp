#include "frame/language/custom_strings.h"

#include <cstdlib>
#include <string>

#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"

namespace ostrel {
namespace {

constexpr std::string_view kStringsFileName = "CustomStrings";
constexpr size_t kVersionCharacters = 9;

// Reads a byte string line by line and byte by byte.
class ByteCursor {
 public:
  explicit ByteCursor(std::string_view data) : data_(data) {}
  bool AtEnd() const { return pos_ >= data_.size(); }
  // The next line without its LF; false at the end of the data.
  bool Line(std::string_view& line) {
    if (AtEnd()) return false;
    size_t end = data_.find('\n', pos_);
    if (end == std::string_view::npos) end = data_.size();
    line = data_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return true;
  }
  void SkipLine() {
    std::string_view ignored;
    Line(ignored);
  }
  int Next() { return AtEnd() ? -1 : static_cast<unsigned char>(data_[pos_++]); }
  int Peek() const { return AtEnd() ? -1 : static_cast<unsigned char>(data_[pos_]); }

 private:
  std::string_view data_;
  size_t pos_ = 0;
};

// Fills the texts into the zeroed buffer; the last byte is never written, so
// every text, however cut, ends in a NUL.
class TextWriter {
 public:
  explicit TextWriter(CustomStrings& strings) : strings_(strings) {}
  bool Begin(int number) {
    if (written_ >= strings_.buffer.size()) return false;
    strings_.start[number] = static_cast<int32_t>(written_);
    return true;
  }
  void Put(char c) {
    if (written_ + 1 < strings_.buffer.size()) strings_.buffer[written_++] = c;
  }
  void End() { ++written_; }  // over the NUL, already zero

 private:
  CustomStrings& strings_;
  size_t written_ = 0;
};

// One message text up to its line end (CR LF, or a lone LF), with the
// backslash rule; a backslash before the line end is dropped.
void ReadText(ByteCursor& cursor, TextWriter& writer) {
  for (int c = cursor.Next(); c >= 0 && c != '\n'; c = cursor.Next()) {
    if (c == '\r') {
      if (cursor.Peek() == '\n') cursor.Next();
      break;
    }
    if (c == '\\') {
      int marked = cursor.Peek();
      if (marked < 0 || marked == '\r' || marked == '\n') continue;
      cursor.Next();
      writer.Put(marked == 'n' ? '\n' : static_cast<char>(marked));
    } else {
      writer.Put(static_cast<char>(c));
    }
  }
  writer.End();
}

std::string LanguageName(std::string_view line) {
  size_t cr = line.find('\r');
  if (cr != std::string_view::npos) line = line.substr(0, cr);
  return std::string(line.substr(0, kCustomLanguageNameSize - 1));
}

std::unique_ptr<CustomStrings>& LoadedStrings() {
  static std::unique_ptr<CustomStrings> loaded;
  return loaded;
}

// Strings no longer current, kept because UiMessages may still point into them.
std::vector<std::unique_ptr<CustomStrings>>& RetiredStrings() {
  static std::vector<std::unique_ptr<CustomStrings>> retired;
  return retired;
}

}  // namespace

const char* CustomStrings::Text(int number) const {
  if (number < 0 || number >= kUiMessageCount || start[number] < 0) return "";
  return buffer.data() + start[number];
}

bool ReadCustomFile(std::string_view name, std::string& out) {
  StorageFile* file = StorageOpenRead(name, kStorageRootInternal);
  if (file == nullptr) return false;
  out.clear();
  char chunk[4096];
  bool ok = true;
  for (size_t n; (n = StorageRead(file, chunk, sizeof chunk)) > 0;) {
    if (out.size() + n > kMaxCustomStringsFileSize) {
      ok = false;
      break;
    }
    out.append(chunk, n);
  }
  StorageClose(file);
  return ok;
}

bool IsCustomStringsVersion(std::string_view line) {
  std::string text(line.substr(0, kVersionCharacters));
  size_t dot = text.find('.');
  if (dot == std::string::npos) return false;
  return std::atoi(text.c_str()) == kProgramVersion.major && std::atoi(text.c_str() + dot + 1) == kProgramVersion.minor;
}

std::unique_ptr<CustomStrings> ParseCustomStrings(std::string_view file) {
  ByteCursor cursor(file);
  std::string_view line;
  if (!cursor.Line(line) || !IsCustomStringsVersion(line)) return nullptr;
  if (!cursor.Line(line)) return nullptr;
  auto strings = std::make_unique<CustomStrings>();
  strings->name = LanguageName(line);
  strings->buffer.assign(file.size() / 2, '\0');
  strings->start.fill(-1);
  TextWriter writer(*strings);
  for (int n = 0; n < kUiMessageCount; ++n) {
    cursor.SkipLine();
    cursor.SkipLine();
    if (cursor.AtEnd() || !writer.Begin(n)) break;
    ReadText(cursor, writer);
  }
  return strings;
}

void LoadCustomStringsFile() {
  ResetCustomStrings();
  std::string bytes;
  if (!ReadCustomFile(kStringsFileName, bytes)) return;
  LoadedStrings() = ParseCustomStrings(bytes);
}

bool HasCustomStrings() { return LoadedStrings() != nullptr; }

const CustomStrings* GetCustomStrings() { return LoadedStrings().get(); }

const char* GetCustomLanguageName() { return LoadedStrings() ? LoadedStrings()->name.c_str() : ""; }

void ResetCustomStrings() {
  if (LoadedStrings()) RetiredStrings().push_back(std::move(LoadedStrings()));
}

}  // namespace ostrel
