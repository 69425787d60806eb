/*
 * Loads a whole configuration file into memory and answers lookups by scanning that text, with a
 * small sorted index to find sections quickly. Open fills the text and builds the index; a lookup
 * then finds the section, finds the key below its header and hands back a view of the rest of that
 * line, which is parsed or copied. The current section and the line after the key found last are
 * remembered between calls, which is what lets a repeated key be read value by value. Section
 * names and keys are compared with case.
 */
#include "mapdb/config/reader/text_ini_reader.h"

#include <algorithm>
#include <cstring>

#include "mapdb/containers/data_file_stream.h"
#include "frame/base/engine_alloc.h"

namespace ostrel {
namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;

}  // namespace

TextIniReader::~TextIniReader() { Reset(); }

// Returns the reader to its unopened state. Open calls it first, so a second Open drops the old
// text, and after an Open that fails midway the stream and buffer stay owned here until the next
// Reset.
void TextIniReader::Reset() {
  SubfileStream::Destroy(stream_);
  stream_ = nullptr;
  EngineFree(text_);
  text_ = nullptr;
  size_ = 0;
  failed_ = true;
  indexCount_ = 0;
  afterLastIndexed_ = 0;
  currentName_.clear();
  currentBody_ = -1;
  afterLastKey_ = -1;
}

bool TextIniReader::Open(std::string_view name) {
  Reset();
  stream_ = SubfileStream::Create(name);
  if (SubfileStream::Open(stream_) == 0) return false;
  int64_t size = SubfileStream::Seek(stream_, 2, 0);
  if (size < 0 || size >= kSubfileStreamUnusable || uint64_t(size) > kMaxConfigFileSize) return false;
  // One byte more than the file, for the NUL written after the text.
  text_ = static_cast<char*>(EngineAlloc(size_t(size) + 1, 1));
  if (text_ == nullptr) return false;
  if (SubfileStream::Read(stream_, 0, 0, size_t(size), text_) != size) return false;
  text_[size] = '\0';
  size_ = size;
  // Cleared only once the text is complete; until then Lookup refuses and callers get their
  // fallback.
  failed_ = false;
  IndexSections();
  return true;
}

// Offsets outside the text, size_ included, give -1, so a line start just past the last CR ends
// the loops that walk the lines.
int64_t TextIniReader::LineEnd(int64_t offset) const {
  if (offset < 0 || offset >= size_) return -1;
  const void* cr = std::memchr(text_ + offset, kCr, size_t(size_ - offset));
  return cr == nullptr ? -1 : static_cast<const char*>(cr) - text_;
}

int64_t TextIniReader::NextLine(int64_t offset) const {
  int64_t end = LineEnd(offset);
  if (end < 0) return -1;
  ++end;
  if (end < size_ && text_[end] == kLf) ++end;
  return end;
}

void TextIniReader::IndexSections() {
  for (int64_t line = 0; line >= 0 && indexCount_ < kMaxIndexedSections; line = NextLine(line)) {
    int64_t end = LineEnd(line);
    if (end < 0) break;
    std::string_view text(text_ + line, size_t(end - line));
    size_t close = text.find(']');
    if (text.empty() || text[0] != '[' || close == std::string_view::npos) continue;
    std::string_view full = text.substr(1, close - 1);
    std::string_view name = full.substr(0, kMaxSectionNameLength);
    IndexEntry& entry = index_[size_t(indexCount_++)];
    // Marks a shortened name so that it cannot pass for a real one: a header of 20 characters is
    // stored as its first 19, and a lookup of exactly those 19 must not match it.
    entry.cut = full.size() > name.size();
    std::memset(entry.name, 0, sizeof entry.name);
    std::memcpy(entry.name, name.data(), name.size());
    entry.body = NextLine(line);
    // Taken in file order, before the sort below; FindSection resumes here for headers that did
    // not fit into the index.
    afterLastIndexed_ = entry.body;
  }
  // FindSection searches this range with lower_bound, which needs it ordered by name.
  std::sort(index_.begin(), index_.begin() + indexCount_,
            [](const IndexEntry& a, const IndexEntry& b) { return std::strcmp(a.name, b.name) < 0; });
}

void TextIniReader::EnterSection(std::string_view name, int64_t body) {
  // The continuation point belongs to one section, so entering another drops it; otherwise a next
  // search would start in the wrong section.
  if (currentBody_ != body || currentName_ != name) afterLastKey_ = -1;
  currentName_ = name;
  currentBody_ = body;
}

bool TextIniReader::FindSection(std::string_view name) {
  if (indexCount_ == 0) return false;
  // The section is already current, so the search is skipped and afterLastKey_ is kept, as
  // GetStringNext needs.
  if (currentBody_ >= 0 && currentName_ == name) return true;
  auto* end = index_.begin() + indexCount_;
  auto* hit = std::lower_bound(index_.begin(), end, name,
                               [](const IndexEntry& e, std::string_view n) { return std::string_view(e.name) < n; });
  for (; hit != end && std::string_view(hit->name) == name; ++hit) {
    if (hit->cut) continue;
    EnterSection(name, hit->body);
    return true;
  }
  // A name too long for the index is looked for from the start.
  int64_t from = name.size() > kMaxSectionNameLength ? 0 : afterLastIndexed_;
  for (int64_t line = from; line >= 0; line = NextLine(line)) {
    int64_t lineEnd = LineEnd(line);
    if (lineEnd < 0) break;
    std::string_view text(text_ + line, size_t(lineEnd - line));
    // The two extra characters are the brackets: "MAP" needs a line of at least 5 characters, with
    // ']' at index 4, so "[MAPS]" does not match.
    if (text.size() >= name.size() + 2 && text[0] == '[' && text.substr(1, name.size()) == name &&
        text[name.size() + 1] == ']') {
      EnterSection(name, NextLine(line));
      return true;
    }
  }
  // The section found before stays current, but a next search in it starts again from its first
  // line.
  afterLastKey_ = -1;
  return false;
}

int64_t TextIniReader::FindKey(std::string_view key, bool next) {
  if (currentBody_ < 0) return -1;
  int64_t line = currentBody_;
  // Continues below the key found last, whichever key that was. When a next search finds nothing,
  // this point stays, so repeating the call gives the fallback again.
  if (next && afterLastKey_ >= 0) line = afterLastKey_;
  if (!next) afterLastKey_ = -1;
  for (; line >= 0; line = NextLine(line)) {
    int64_t lineEnd = LineEnd(line);
    // The next header ends the section, so keys of later sections are not reached.
    if (lineEnd < 0 || text_[line] == '[') break;
    std::string_view text(text_ + line, size_t(lineEnd - line));
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    // The key ends at the first blank before '=': in "KEY = 5" equals is 4 and keyEnd is 3, and
    // the value offset returned is 5 from the line start.
    size_t keyEnd = std::find_if(text.begin(), text.begin() + long(equals), IsConfigBlank) - text.begin();
    if (text.substr(0, keyEnd) != key) continue;
    afterLastKey_ = NextLine(line);
    return line + int64_t(equals) + 1;
  }
  return -1;
}

bool TextIniReader::Lookup(std::string_view section, std::string_view key, bool next, std::string_view& value) {
  if (failed_ || !FindSection(section)) return false;
  int64_t start = FindKey(key, next);
  if (start < 0) return false;
  // Searches from the '=' itself. With a CR right after it the value is empty but present, so
  // GetString copies an empty string and GetInt gives 0, not the fallback.
  int64_t end = LineEnd(start - 1);
  while (start < end && IsConfigBlank(text_[start])) ++start;
  value = std::string_view(text_ + start, size_t(end - start));
  return true;
}

int32_t TextIniReader::GetInt(std::string_view section, std::string_view key, int32_t fallback) {
  std::string_view value;
  // A successful integer lookup also moves the continuation point, so GetStringNext goes on below
  // this key.
  return Lookup(section, key, false, value) ? ParseConfigInt(value) : fallback;
}

size_t TextIniReader::CopyValue(std::string_view section, std::string_view key, std::string_view fallback,
                                char* buffer, size_t size, bool next) {
  std::string_view value;
  if (!Lookup(section, key, next, value)) value = fallback;
  return CopyConfigText(value, buffer, size);
}

size_t TextIniReader::GetString(std::string_view section, std::string_view key, std::string_view fallback,
                                char* buffer, size_t size) {
  return CopyValue(section, key, fallback, buffer, size, false);
}

size_t TextIniReader::GetStringNext(std::string_view section, std::string_view key, std::string_view fallback,
                                    char* buffer, size_t size) {
  return CopyValue(section, key, fallback, buffer, size, true);
}

}  // namespace ostrel
