#include "desktop/gnss/receiver_port_mapping.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/common/part_files.h"
#include "platform/storage/device_root.h"
#include "platform/win/registry.h"

namespace ostrel::desktop {
namespace {

// The receiver stand-ins running on a device root (see the header).
constexpr char kRecordFileName[] = "receiver_emulators.txt";

// The start time of a running process (field 22 of /proc/PID/stat); 0 when
// it is gone or has ended and waits for its parent (a zombie holds no pty).
unsigned long long ProcessStart(long pid) {
  std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!file) return 0;
  char buffer[1024];
  const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  buffer[n] = '\0';
  // The command (field 2) may hold blanks and brackets: the fields from the
  // state (field 3) on follow its last ')'.
  const char* fields = std::strrchr(buffer, ')');
  if (!fields) return 0;
  std::vector<std::string> words;
  for (const char* at = fields + 1; *at != '\0';) {
    while (*at == ' ') ++at;
    const char* end = at;
    while (*end != '\0' && *end != ' ') ++end;
    if (end != at) words.emplace_back(at, end);
    at = end;
  }
  constexpr size_t kStartWord = 22 - 3;
  if (words.size() <= kStartWord || words[0] == "Z" || words[0] == "X") return 0;
  return std::strtoull(words[kStartWord].c_str(), nullptr, 10);
}

bool IsRunning(const StandInRecord& r) { return r.start != 0 && ProcessStart(r.pid) == r.start; }

// Replaces the file whole (removes it when no emulator is left): written
// under its temporary name and put over its name, so that a reader sees
// the old records or the new ones, never a part.
bool WriteRecords(const std::string& root, const std::vector<StandInRecord>& records) {
  const std::string path = root + "/" + kRecordFileName;
  if (records.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  const std::unique_ptr<desktop::PendingFile> file = desktop::PendingFile::Named(path, path + ".new");
  std::string ignored;
  return file->Write(StandInRecordsText(records), ignored) &&
         file->PutInPlace(desktop::PendingFile::Placing::kReplace, ignored);
}

std::string ReadText(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "r")) {
    char chunk[4096];
    while (size_t n = std::fread(chunk, 1, sizeof chunk, file)) text.append(chunk, n);
    std::fclose(file);
  }
  return text;
}

// Drops the records that `gone` picks. What a gone emulator found is handed
// on to the records that found its pty, so each record keeps naming what
// to put back: a running emulator's pty, or what was there before them all.
// Returns, for each gone pty, the host path that stands for it now.
std::vector<std::pair<std::string, std::string>> DropRecords(std::vector<StandInRecord>& records,
                                                             const std::function<bool(const StandInRecord&)>& gone) {
  std::vector<std::pair<std::string, std::string>> standIns;
  for (auto it = records.begin(); it != records.end();) {
    if (!gone(*it)) {
      ++it;
      continue;
    }
    for (StandInRecord& r : records) {
      if (&r != &*it && r.earlier == it->pty) r.earlier = it->earlier;
    }
    for (auto& standIn : standIns) {
      if (standIn.second == it->pty) standIn.second = it->earlier;
    }
    standIns.emplace_back(it->pty, it->earlier);
    it = records.erase(it);
  }
  return standIns;
}

std::string StandInFor(const std::string& path, const std::vector<std::pair<std::string, std::string>>& standIns) {
  for (const auto& [pty, earlier] : standIns) {
    if (pty == path) return earlier;
  }
  return path;
}

// A name of a pty that is gone: an emulator's /proc/PID/fd/N whose process
// has ended, or a /dev/pts/N (its number may be given to any program).
bool IsGonePty(const std::string& path) {
  return (path.rfind("/dev/pts/", 0) == 0 || path.rfind("/proc/", 0) == 0) && access(path.c_str(), F_OK) != 0;
}

// The device root folder locked against the other emulators while it lives.
class RootLock {
 public:
  explicit RootLock(const std::string& root) : fd_(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      close(fd_);
      fd_ = -1;
    }
  }
  ~RootLock() {
    if (fd_ >= 0) close(fd_);
  }
  RootLock(const RootLock&) = delete;
  RootLock& operator=(const RootLock&) = delete;
  bool Ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A decimal number of digits only that its type holds.
template <typename Number>
bool ParseDecimal(std::string_view digits, Number& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    const Number digit = Number(c - '0');
    if (value > (std::numeric_limits<Number>::max() - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

}  // namespace

std::vector<StandInRecord> ParseStandInRecords(const std::string& text) {
  std::vector<StandInRecord> records;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view line = std::string_view(text).substr(at, end - at);
    at = end + 1;
    const size_t t1 = line.find('\t');
    const size_t t2 = t1 == line.npos ? line.npos : line.find('\t', t1 + 1);
    const size_t t3 = t2 == line.npos ? line.npos : line.find('\t', t2 + 1);
    if (t3 == line.npos) continue;  // damaged
    StandInRecord r;
    if (!ParseDecimal(line.substr(0, t1), r.pid) || r.pid <= 0) continue;
    if (!ParseDecimal(line.substr(t1 + 1, t2 - t1 - 1), r.start)) continue;
    r.pty = line.substr(t2 + 1, t3 - t2 - 1);
    r.earlier = line.substr(t3 + 1);
    if (!r.pty.empty()) records.push_back(std::move(r));
  }
  return records;
}

std::string StandInRecordsText(const std::vector<StandInRecord>& records) {
  std::string text;
  for (const StandInRecord& r : records) {
    const bool holdable = r.pid > 0 && !r.pty.empty() && r.pty.find_first_of("\t\n") == std::string::npos &&
                          r.earlier.find('\n') == std::string::npos;
    if (holdable)
      text += std::to_string(r.pid) + "\t" + std::to_string(r.start) + "\t" + r.pty + "\t" + r.earlier + "\n";
  }
  return text;
}

ReceiverPortMapping::ReceiverPortMapping(std::string tool) : tool_(std::move(tool)) {}

ReceiverPortMapping::~ReceiverPortMapping() { Restore(); }

bool ReceiverPortMapping::Map(const std::string& root, const std::string& path) {
  root_ = root;
  ostrel::storage::SetDeviceRoot(root);
  RootLock lock(root);
  if (!lock.Ok()) return false;
  const std::string active = ostrel::win::kActiveDriversKey;
  for (const std::string& sub : ostrel::win::EnumRegistrySubkeys(active)) {
    auto name = ostrel::win::ReadRegistryString(active + "\\" + sub, ostrel::win::kDriverNameValue);
    if (name && (*name == "GPS2:" || *name == "gps2:")) key_ = active + "\\" + sub;
  }
  if (key_.empty()) {
    key_ = active + "\\GPS2";
    if (!ostrel::win::WriteRegistryString(key_, ostrel::win::kDriverNameValue, "GPS2:")) return false;
  }
  own_ = StandInRecord{long(getpid()), ProcessStart(getpid()), path, HostPath()};
  std::vector<StandInRecord> records = ParseStandInRecords(ReadText(RecordFile()));
  const auto standIns = DropRecords(records, [](const StandInRecord& r) { return !IsRunning(r); });
  own_.earlier = StandInFor(own_.earlier, standIns);
  // A stale entry naming a pty that is gone (or the one just given to
  // this emulator) is nothing to put back.
  if (own_.earlier == path || IsGonePty(own_.earlier)) own_.earlier.clear();
  records.push_back(own_);
  if (!ostrel::win::WriteRegistryString(key_, ostrel::win::kPortHostPathValue, path)) return false;
  mapped_ = true;
  if (!WriteRecords(root_, records))
    std::fprintf(stderr, "%s: cannot write %s\n", tool_.c_str(), RecordFile().c_str());
  return true;
}

void ReceiverPortMapping::Restore() {
  if (!mapped_) return;
  mapped_ = false;
  RootLock lock(root_);
  if (!lock.Ok()) {
    std::fprintf(stderr, "%s: cannot lock %s to put back GPS2:\n", tool_.c_str(), root_.c_str());
    return;
  }
  std::vector<StandInRecord> records = ParseStandInRecords(ReadText(RecordFile()));
  const long self = own_.pid;
  const bool listed =
      std::any_of(records.begin(), records.end(), [self](const StandInRecord& r) { return r.pid == self; });
  auto standIns = DropRecords(records, [self](const StandInRecord& r) { return r.pid == self || !IsRunning(r); });
  if (!listed) standIns.emplace_back(own_.pty, own_.earlier);
  const std::string current = HostPath();
  std::string wanted = StandInFor(current, standIns);
  if (wanted == own_.pty || IsGonePty(wanted)) wanted.clear();
  if (wanted != current && !ostrel::win::WriteRegistryString(key_, ostrel::win::kPortHostPathValue, wanted))
    std::fprintf(stderr, "%s: cannot put back GPS2:'s host path %s\n", tool_.c_str(), wanted.c_str());
  if (!WriteRecords(root_, records))
    std::fprintf(stderr, "%s: cannot write %s\n", tool_.c_str(), RecordFile().c_str());
}


std::string ReceiverPortMapping::HostPath() const {
  return ostrel::win::ReadRegistryString(key_, ostrel::win::kPortHostPathValue).value_or("");
}

std::string ReceiverPortMapping::RecordFile() const { return root_ + "/" + kRecordFileName; }

}  // namespace ostrel::desktop
