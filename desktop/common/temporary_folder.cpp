/*
 * Makes a uniquely named folder and removes it with its named files, either in the destructor or
 * in a signal handler. Names are kept twice: in the object for the destructor, and in g_care's
 * fixed buffers for the handler, which can use neither strings nor the heap. Make arms g_care for
 * a folder only while no other holds it.
 */
#include "desktop/common/temporary_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace ostrel::desktop {
namespace {

// What a signal handler may touch: fixed buffers filled before the
// handlers are set, read by unlinkat and rmdir alone.
constexpr size_t kNamesMost = 32, kNameMost = 64, kPathMost = 4096;
struct SignalCare {
  char folder[kPathMost] = {};
  std::array<std::array<char, kNameMost>, kNamesMost> names{};
  std::atomic<size_t> count{0};
  std::atomic<bool> armed{false};
};
SignalCare g_care;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];

void RemoveNamed() {
  // Names are removed relative to the open folder, so no paths have to be joined here.
  const int dir = ::open(g_care.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    const size_t count = g_care.count.load();
    for (size_t i = 0; i < count; ++i) ::unlinkat(dir, g_care.names[i].data(), 0);
    ::close(dir);
  }
  ::rmdir(g_care.folder);
}

void OnSignal(int signal) {
  const int saved = errno;
  // The exchange lets one caller alone do the removal.
  if (g_care.armed.exchange(false)) RemoveNamed();
  // The signal's own ending, as without the folder.
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    // The signal is blocked while its handler runs, so the one raised below arrives after the
    // return and meets the restored action.
    if (kSignals[i] == signal) ::sigaction(signal, &g_previous[i], nullptr);
  }
  errno = saved;
  ::raise(signal);
}

void Arm(const std::filesystem::path& folder) {
  const std::string text = folder.string();
  // The longest path Make allows, 4095 characters, fills all but the last byte, which is zero from
  // the start and ends the text.
  std::memcpy(g_care.folder, text.c_str(), std::min(text.size() + 1, kPathMost - 1));
  g_care.count = 0;
  g_care.armed = true;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

void Disarm() {
  if (!g_care.armed.exchange(false)) return;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

}  // namespace

std::unique_ptr<TemporaryFolder> TemporaryFolder::Make(const std::filesystem::path& parent, const std::string& prefix,
                                                       std::string& error) {
  std::string pattern = (parent / (prefix + ".XXXXXX")).string();
  if (pattern.size() >= kPathMost) {
    error = "cannot make a temporary folder in " + parent.string() + ": the path is too long";
    return nullptr;
  }
  // mkdtemp writes the final name over the X's, so it needs a buffer it can change.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    error = "cannot make a temporary folder in " + parent.string() + ": " + std::strerror(errno);
    return nullptr;
  }
  auto folder = std::unique_ptr<TemporaryFolder>(new TemporaryFolder(std::filesystem::path(buffer.data())));
  if (!g_care.armed) Arm(folder->path_);
  return folder;
}

TemporaryFolder::TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path TemporaryFolder::File(const std::string& name) {
  const bool ours = g_care.armed && path_.string() == g_care.folder;
  const size_t at = g_care.count.load();
  // A name of 64 characters or more, or one past the 32nd, is left to the destructor alone.
  if (ours && at < kNamesMost && name.size() < kNameMost) {
    std::memcpy(g_care.names[at].data(), name.c_str(), name.size() + 1);
    // Raised after the copy, so a signal in between does not see a half-written name.
    g_care.count = at + 1;
  }
  names_.push_back(name);
  return path_ / name;
}

TemporaryFolder::~TemporaryFolder() {
  if (g_care.armed && path_.string() == g_care.folder) Disarm();
  std::error_code ignored;
  for (const std::string& name : names_) std::filesystem::remove(path_ / name, ignored);
  std::filesystem::remove(path_, ignored);  // only when nothing else is in it
}

}  // namespace ostrel::desktop
