/*
 * Keeps registry values in one text file under the device root, one "key\name = value" a line, and
 * answers reads and writes from a parsed copy of it. Reads go through WithRegistry, which takes
 * the file lock, has Load return the cached copy or parse the file again, and runs a query on the
 * result. Writes take the same lock, change one line in a copy of the loaded lines and replace the
 * whole file, so comments and unparsed lines survive. The cache, shared by all callers, is trusted
 * only while the file's stamp is unchanged, which lets edits made by other programs show up
 * without a restart.
 */
#include "platform/win/registry.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string_view>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/storage/device_files.h"
#include "platform/storage/device_root.h"

namespace ostrel::win {
namespace {

constexpr const char kFileName[] = "registry.txt";
constexpr std::string_view kDwordPrefix = "dword:";
// Eight hexadecimal digits are exactly 32 bits, so ParseHex cannot overflow its uint32_t.
constexpr size_t kMaxDwordDigits = 8;
// A registry file is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxFileSize = 4 * 1024 * 1024;

using Parts = std::vector<std::string>;

// One parsed value line. For "A\B\n = x" the key is {A, B}, the name is "n" and left is "A\B\n"; a
// name may be empty (the key's own value), and so may the key (a value at the root).
struct Entry {
  Parts key;
  std::string name;
  RegistryValue value;
  std::string left;  // the key path and name as the file spells them
  // Index into RegistryFile::lines, which Write uses to replace this very line.
  size_t line = 0;
};

struct RegistryFile {
  // Every line as read, including comments, blanks and damaged ones, so that a rewrite of the file
  // keeps them.
  std::vector<std::string> lines;
  std::vector<Entry> entries;  // the lines holding a value, in file order
};

// Guards both the cache and the file. It is not recursive: code that already holds it must work on
// the RegistryFile in hand and not call the public read or write functions.
std::mutex& FileMutex() {
  static std::mutex m;
  return m;
}

// Folds ASCII only and ignores the locale, so bytes of other characters must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line whose first character (after blanks) is one of these is a comment.
bool IsCommentStart(char c) { return c == '#' || c == ';'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Tabs pass here; callers that cannot accept them check separately. The unsigned char matters:
// with a signed char, bytes from 0x80 up would be negative and count as control characters.
bool HasControl(std::string_view text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
  }
  return false;
}

// Always returns at least one part, and keeps empty ones: "a\b\" gives "a", "b", "". ParseLine
// relies on both, taking the last part as the name without a check and reading an empty last part
// as the key's own value.
Parts Split(std::string_view path) {
  Parts parts;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('\\', start);
    parts.emplace_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// A key as callers write it: empty parts (a leading or trailing '\') drop out.
Parts NormalizeKey(const std::string& key) {
  Parts parts = Split(key);
  std::erase_if(parts, [](const std::string& p) { return p.empty(); });
  return parts;
}

// Compares whole parts, so "Drivers\Built" is no prefix of "Drivers\BuiltIn". An empty prefix
// matches every key.
bool KeyStartsWith(const Parts& key, const Parts& prefix) {
  if (key.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (!EqualNoCase(key[i], prefix[i])) return false;
  }
  return true;
}

bool SameKey(const Parts& a, const Parts& b) { return a.size() == b.size() && KeyStartsWith(a, b); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  char lower = LowerAscii(c);
  return (lower >= 'a' && lower <= 'f') ? lower - 'a' + 10 : -1;
}

// Takes one to eight digits without a sign or "0x". For "1f" the number goes 0, 1, then 1 * 16 +
// 15 = 31.
std::optional<uint32_t> ParseHex(std::string_view digits) {
  if (digits.empty() || digits.size() > kMaxDwordDigits) return std::nullopt;
  uint32_t number = 0;
  for (char c : digits) {
    int v = HexDigit(c);
    if (v < 0) return std::nullopt;
    number = number * 16 + uint32_t(v);
  }
  return number;
}

std::optional<RegistryValue> ParseValue(std::string_view text) {
  if (HasControl(text)) return std::nullopt;
  text = Trim(text);
  // Quotes are tested before the dword prefix, so "dword:5" in quotes stays text. Only the outer
  // pair is removed; there are no escapes, and quotes further in are kept as they are.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    return RegistryValue{RegistryType::kString, std::string(text.substr(1, text.size() - 2)), 0};
  }
  if (!StartsWithNoCase(text, kDwordPrefix)) return RegistryValue{RegistryType::kString, std::string(text), 0};
  std::optional<uint32_t> number = ParseHex(Trim(text.substr(kDwordPrefix.size())));
  // A malformed number makes the whole line count as damaged; it does not fall back to text.
  if (!number) return std::nullopt;
  return RegistryValue{RegistryType::kDword, {}, *number};
}

// One line of the file; nothing for a comment or a damaged line.
std::optional<Entry> ParseLine(std::string_view line, size_t index) {
  // Files with CRLF line ends leave a '\r' here, which HasControl would otherwise reject in the
  // value.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || IsCommentStart(trimmed.front())) return std::nullopt;
  // The first '=' divides the line, so a value may contain more of them but a key or name cannot.
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view left = Trim(trimmed.substr(0, equals));
  if (left.empty() || HasControl(left)) return std::nullopt;
  std::optional<RegistryValue> value = ParseValue(trimmed.substr(equals + 1));
  if (!value) return std::nullopt;
  Parts parts = Split(left);
  std::string name = parts.back();
  parts.pop_back();
  // Only the name may be empty. A leading or doubled '\' in the file makes the line damaged,
  // whereas NormalizeKey forgives the same in a caller's key.
  for (const std::string& p : parts) {
    if (p.empty()) return std::nullopt;
  }
  return Entry{std::move(parts), std::move(name), std::move(*value), std::string(left), index};
}

RegistryFile Parse(const std::string& text) {
  RegistryFile file;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The index is the count of lines so far, so this must run before the line is pushed below.
    std::optional<Entry> entry = ParseLine(line, file.lines.size());
    if (entry) file.entries.push_back(std::move(*entry));
    file.lines.push_back(std::move(line));
  }
  return file;
}

// The inverse of ParseValue: 1 becomes "dword:00000001". Text is quoted only where reading it back
// bare would change it: outer blanks would be trimmed, a leading quote could be stripped, and a
// dword prefix would turn it into a number or a damaged line.
std::string FormatValue(const RegistryValue& value) {
  if (value.type == RegistryType::kDword) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08x", unsigned(value.number));
    return std::string(kDwordPrefix) + digits;
  }
  const std::string& t = value.text;
  bool quote = !t.empty() && (IsBlank(t.front()) || IsBlank(t.back()) || t.front() == '"' ||
                              StartsWithNoCase(t, kDwordPrefix));
  return quote ? "\"" + t + "\"" : t;
}

// A key part or value name that reads back as written.
bool IsStorablePart(std::string_view part, bool mayBeEmpty) {
  if (part.empty()) return mayBeEmpty;
  // The tab needs its own test because HasControl lets it through.
  if (HasControl(part) || part.find('\t') != std::string_view::npos) return false;
  if (part.find('=') != std::string_view::npos || part.find('\\') != std::string_view::npos) return false;
  return !IsBlank(part.front()) && !IsBlank(part.back());
}

bool IsStorable(const Parts& key, const std::string& name, const RegistryValue& value) {
  for (const std::string& p : key) {
    if (!IsStorablePart(p, false)) return false;
  }
  // A key's own value has an empty name, but a line with nothing before its
  // '=' is no value at all, and one that begins as a comment is read as one.
  if (key.empty() && name.empty()) return false;
  // Taking front() is valid only because the checks above have ruled out an empty first key part,
  // and an empty name without a key.
  if (IsCommentStart((key.empty() ? name : key.front()).front())) return false;
  return IsStorablePart(name, true) && !HasControl(value.text);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxFileSize) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  // An empty file sets the fail state of the output stream, not of the input, so it is returned as
  // empty text and reads as a registry without values.
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// Writes a temporary file, flushes it to the disk and renames it over the
// old one, so that the registry is never half-written.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& text) {
  std::string temporary = path.string() + ".new";
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == text.size() && storage::CommitToMedium(fd);
  // close comes first in the expression so that the descriptor is released even when writing has
  // already failed.
  ok = close(fd) == 0 && ok;
  if (ok) ok = std::rename(temporary.c_str(), path.string().c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

// What identifies one state of the file: a write by hand or by us changes
// at least one of these.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  // Moves even when a program sets the modification time back, as copying with preserved times
  // does.
  timespec changed{};
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

std::optional<FileStamp> StampOf(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A file changed this recently may change again within the same tick of the
// file system's clock without its stamp showing it, so it is read again
// next time.
constexpr int64_t kSettledNs = 100'000'000;

// Age is measured from the modification time. A time in the future gives a negative age, so such a
// file is never settled and is read on each use.
bool IsSettled(const FileStamp& stamp) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int64_t ageNs = (int64_t(now.tv_sec) - stamp.modified.tv_sec) * 1'000'000'000 + (now.tv_nsec - stamp.modified.tv_nsec);
  return ageNs > kSettledNs;
}

// The file as last read, kept while its stamp stays the same.
struct Cache {
  // Compared on every Load, so a changed device root brings in the other registry file.
  std::filesystem::path path;
  FileStamp stamp;
  RegistryFile file;
  bool valid = false;
};

// Atomic because RegistryFileReads reads it without the file lock.
std::atomic<uint64_t> fileReads{0};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

// The registry as it stands: read again only when the file changed since
// the last read. A missing file is made from the defaults (when the device
// root cannot take it, the defaults are used as they are). Call with the
// file's lock held.
const RegistryFile* Load() {
  std::filesystem::path path = RegistryFilePath();
  Cache& cache = TheCache();
  std::optional<FileStamp> stamp = StampOf(path);
  // The returned pointer refers to the cache: it holds only while the lock is held and until the
  // next Load.
  if (cache.valid && stamp && cache.path == path && cache.stamp == *stamp) return &cache.file;
  // Cleared before anything can fail, so an early return leaves no outdated copy marked as valid.
  cache.valid = false;
  std::optional<std::string> text;
  if (!stamp) {
    std::error_code error;
    // stat can fail for reasons other than a missing file, such as a folder that may not be
    // searched. Defaults are written only when the file is known to be absent; otherwise they
    // could replace a registry that exists.
    if (std::filesystem::exists(path, error) || error) return nullptr;
    text = DefaultRegistryText();
    // The result is ignored on purpose: the defaults are parsed below either way. If no file came
    // of it, the stamp stays empty, the cache stays invalid and the next Load tries again.
    WriteWholeFile(path, *text);
    stamp = StampOf(path);
  } else {
    text = ReadWholeFile(path);
    if (!text) return nullptr;
    ++fileReads;
  }
  cache.file = Parse(*text);
  cache.path = path;
  // Kept only when the file is as read and has settled.
  std::optional<FileStamp> after = StampOf(path);
  // The first stamp was taken before reading and the second after it, so a change made during the
  // read shows as a difference. A file just made from the defaults is not yet settled and is read
  // from disk next time.
  cache.valid = stamp && after && *after == *stamp && IsSettled(*stamp);
  if (stamp) cache.stamp = *stamp;
  return &cache.file;
}

// The entry that decides a value: the last line naming it.
const Entry* Find(const RegistryFile& file, const Parts& key, const std::string& name) {
  for (auto it = file.entries.rbegin(); it != file.entries.rend(); ++it) {
    if (SameKey(it->key, key) && EqualNoCase(it->name, name)) return &*it;
  }
  return nullptr;
}

std::optional<RegistryValue> Read(const RegistryFile& file, const std::string& key, const std::string& name) {
  const Entry* entry = Find(file, NormalizeKey(key), name);
  if (!entry) return std::nullopt;
  return entry->value;
}

std::optional<std::string> ReadString(const RegistryFile& file, const std::string& key, const std::string& name) {
  std::optional<RegistryValue> value = Read(file, key, name);
  if (!value || value->type != RegistryType::kString) return std::nullopt;
  return value->text;
}

// Direct children only, each once, in file order and in the spelling met first. With the parent
// A\B, an entry under A\B\01\X yields "01", while one directly in A\B yields nothing. A key exists
// here only through the values at or below it.
std::vector<std::string> Subkeys(const RegistryFile& file, const std::string& key) {
  Parts parent = NormalizeKey(key);
  std::vector<std::string> names;
  for (const Entry& e : file.entries) {
    if (e.key.size() <= parent.size() || !KeyStartsWith(e.key, parent)) continue;
    const std::string& child = e.key[parent.size()];
    bool seen = false;
    for (const std::string& n : names) seen = seen || EqualNoCase(n, child);
    if (!seen) names.push_back(child);
  }
  return names;
}

std::string JoinLeft(const Parts& key, const std::string& name) {
  std::string left;
  for (const std::string& p : key) left += p + "\\";
  return left + name;
}

// Replaces the line that Find says decides the value, or appends a new one. Since the last line
// wins, earlier duplicates may stay: they remain without effect. The lock is held from loading to
// renaming, so two writers in this process cannot lose each other's change.
bool Write(const std::string& key, const std::string& name, const RegistryValue& value) {
  Parts parts = NormalizeKey(key);
  if (!IsStorable(parts, name, value)) return false;
  std::lock_guard lock(FileMutex());
  const RegistryFile* loaded = Load();
  if (!loaded) return false;  // never overwrite a file that could not be read
  // Works on a copy, so the entry pointer and the lines stay independent of the cache.
  std::optional<RegistryFile> file = *loaded;
  const Entry* entry = Find(*file, parts, name);
  // An existing entry keeps the spelling of its key and name from the file, whatever case the
  // caller used.
  std::string line = (entry ? entry->left : JoinLeft(parts, name)) + " = " + FormatValue(value);
  if (entry) {
    file->lines[entry->line] = line;
  } else {
    file->lines.push_back(line);
  }
  std::string text;
  for (const std::string& l : file->lines) text += l + "\n";
  // Dropped before writing, so the next Load reads the file again whether or not the write
  // succeeds.
  TheCache().valid = false;
  return WriteWholeFile(RegistryFilePath(), text);
}

// Runs a query under the file lock. When the registry cannot be loaded the result is the empty
// value of the query's return type: nothing, false or an empty list. Queries must return copies,
// as the file they are given belongs to the cache and may change once the lock is released.
template <typename Query>
auto WithRegistry(Query query) -> decltype(query(RegistryFile{})) {
  std::lock_guard lock(FileMutex());
  const RegistryFile* file = Load();
  if (!file) return {};
  return query(*file);
}

}  // namespace

uint64_t RegistryFileReads() { return fileReads.load(); }

std::filesystem::path RegistryFilePath() { return storage::DeviceRoot() / kFileName; }

// Used both to create a missing file and, parsed directly, when that file cannot be made, so it
// must follow the format ParseLine reads. Lines with nothing after '=' are real entries holding
// empty text, not absent values.
std::string DefaultRegistryText() {
  return R"(# The device registry of Ostrel: one value a line,
#   key\path\value name = value
# where a value is text or a number written dword:<hexadecimal digits>.
# Keys and value names ignore case.

# Serial ports. Each active driver names its port (NAME) and its driver (KEY);
# HostPath is the host device that stands for the port; a port without one is
# not opened. The receiver is on "GPS2:", the PC on "COM1:", which maps no
# host device until one is named here (the host's own first serial port is
# often its console). Ports of the virtual serial port driver are not used;
# the USB-function port waits for its carrier.
DRIVERS\ACTIVE\01\NAME = COM1:
DRIVERS\ACTIVE\01\KEY = Drivers\BuiltIn\Serial
DRIVERS\ACTIVE\01\HostPath =
DRIVERS\ACTIVE\02\NAME = GPS2:
DRIVERS\ACTIVE\02\KEY = Drivers\BuiltIn\GPS
DRIVERS\ACTIVE\02\HostPath = /dev/ttyUSB0
DRIVERS\ACTIVE\03\NAME = COM3:
DRIVERS\ACTIVE\03\KEY = Drivers\BuiltIn\USBF_Serial
DRIVERS\ACTIVE\03\HostPath = /dev/ttyGS0
DRIVERS\ACTIVE\04\NAME = COM5:
DRIVERS\ACTIVE\04\KEY = Drivers\BuiltIn\VSP
DRIVERS\ACTIVE\04\HostPath =
Drivers\BuiltIn\Serial\Prefix = COM
Drivers\BuiltIn\Serial\Index = dword:00000001
Drivers\BuiltIn\GPS\Prefix = GPS
Drivers\BuiltIn\GPS\Index = dword:00000002
Drivers\BuiltIn\USBF_Serial\Prefix = COM
Drivers\BuiltIn\USBF_Serial\Index = dword:00000003
Drivers\BuiltIn\VSP\Prefix = COM
Drivers\BuiltIn\VSP\Index = dword:00000005

# The device serial number.
Ostrel\Device\SerialNumber = OSTREL000001

# The ports the PC link serves (names separated by ';'). The receiver's port
# is never one of them.
Ostrel\PcLink\Ports = COM1:

# Device utilities: the host command started for each (a program and its
# arguments, no shell). An empty command makes the start fail.
Ostrel\Utilities\Brivel.exe =
Ostrel\Utilities\Quastor.exe =
)";
}

std::optional<RegistryValue> ReadRegistryValue(const std::string& key, const std::string& name) {
  return WithRegistry([&](const RegistryFile& f) { return Read(f, key, name); });
}

std::optional<std::string> ReadRegistryString(const std::string& key, const std::string& name) {
  return WithRegistry([&](const RegistryFile& f) { return ReadString(f, key, name); });
}

// A value stored as text gives nothing, even if it looks like a number; types are never converted.
std::optional<uint32_t> ReadRegistryDword(const std::string& key, const std::string& name) {
  std::optional<RegistryValue> value = ReadRegistryValue(key, name);
  if (!value || value->type != RegistryType::kDword) return std::nullopt;
  return value->number;
}

// False when the key, name or text could not be read back as given (a line break in the text, for
// instance), or when loading or writing the file fails.
bool WriteRegistryString(const std::string& key, const std::string& name, const std::string& text) {
  return Write(key, name, RegistryValue{RegistryType::kString, text, 0});
}

bool WriteRegistryDword(const std::string& key, const std::string& name, uint32_t number) {
  return Write(key, name, RegistryValue{RegistryType::kDword, {}, number});
}

bool RegistryKeyExists(const std::string& key) {
  Parts parts = NormalizeKey(key);
  // Answered before the file is touched, so the root exists even when the registry cannot be read.
  if (parts.empty()) return true;  // the root
  return WithRegistry([&](const RegistryFile& f) {
    for (const Entry& e : f.entries) {
      if (KeyStartsWith(e.key, parts)) return true;
    }
    return false;
  });
}

std::vector<std::string> EnumRegistrySubkeys(const std::string& key) {
  return WithRegistry([&](const RegistryFile& f) { return Subkeys(f, key); });
}

// Looks up the port by name among the active drivers, all within one query, so the name and path
// come from the same state of the file. It calls ReadString rather than ReadRegistryString because
// the lock is already held.
std::optional<std::string> PortHostPath(const std::string& portName) {
  return WithRegistry([&](const RegistryFile& f) -> std::optional<std::string> {
    for (const std::string& sub : Subkeys(f, kActiveDriversKey)) {
      std::string key = std::string(kActiveDriversKey) + "\\" + sub;
      std::optional<std::string> name = ReadString(f, key, kDriverNameValue);
      if (!name || !EqualNoCase(*name, portName)) continue;
      std::optional<std::string> path = ReadString(f, key, kPortHostPathValue);
      if (path && !path->empty()) return path;
      // The first driver with this port name decides: without a path, or with an empty one, the
      // search ends here and later drivers of the same name are not tried.
      return std::nullopt;
    }
    return std::nullopt;
  });
}

}  // namespace ostrel::win
