#include "platform/win/power.h"

#include <linux/netlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/win/message_loop.h"

namespace ostrel::win {
namespace {

constexpr const char kHostSupplyFolder[] = "/sys/class/power_supply";
constexpr size_t kMaxAttributeLength = 64;
constexpr int kCriticalBelowPercent = 5;
constexpr int kLowBelowPercent = 33;
constexpr int kHighAbovePercent = 66;

struct Override {
  bool active = false;
  bool fails = false;
  PowerStatus status;
};

std::mutex& OverrideMutex() {
  static std::mutex m;
  return m;
}

Override& CurrentOverride() {
  static Override o;
  return o;
}

// One attribute of a supply: a short text, trimmed of its line end.
std::optional<std::string> ReadAttribute(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string text(kMaxAttributeLength, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::optional<long long> ReadNumber(const std::filesystem::path& file) {
  std::optional<std::string> text = ReadAttribute(file);
  if (!text) return std::nullopt;
  long long value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return value;
}

struct Supplies {
  bool externalSeen = false;
  bool externalOnline = false;
  std::optional<std::filesystem::path> battery;  // the first present battery
};

Supplies FindSupplies(const std::filesystem::path& folder) {
  Supplies found;
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) entries.push_back(e.path());
  std::sort(entries.begin(), entries.end());
  for (const auto& dir : entries) {
    std::string type = ReadAttribute(dir / "type").value_or("");
    if (type == "Battery") {
      if (!found.battery && ReadNumber(dir / "present").value_or(1) != 0) found.battery = dir;
      continue;
    }
    std::optional<long long> online = ReadNumber(dir / "online");
    if (!online) continue;
    found.externalSeen = true;
    found.externalOnline = found.externalOnline || *online != 0;
  }
  return found;
}

int32_t ClampToInt32(long long value) {
  return int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

uint8_t FlagOfPercent(int percent) {
  if (percent < kCriticalBelowPercent) return kBatteryFlagCritical;
  if (percent < kLowBelowPercent) return kBatteryFlagLow;
  return percent > kHighAbovePercent ? kBatteryFlagHigh : 0;
}

void ReadBattery(const std::filesystem::path& dir, const Supplies& supplies, PowerStatus& status) {
  std::string state = ReadAttribute(dir / "status").value_or("");
  bool charging = state == "Charging";
  std::optional<long long> capacity = ReadNumber(dir / "capacity");
  if (capacity) {
    int percent = int(std::clamp<long long>(*capacity, 0, 100));
    status.batteryLifePercent = uint8_t(percent);
    status.batteryFlag = uint8_t(FlagOfPercent(percent) | (charging ? kBatteryFlagCharging : 0));
  } else {
    status.batteryFlag = charging ? kBatteryFlagCharging : kBatteryFlagUnknown;
  }
  bool external = supplies.externalOnline || charging || state == "Full" || state == "Not charging";
  status.acLineStatus = external ? kAcLineOnline : kAcLineOffline;
  // The supply reports microvolts and microamperes.
  status.batteryVoltage = uint32_t(std::max(0, ClampToInt32(ReadNumber(dir / "voltage_now").value_or(0) / 1000)));
  status.batteryCurrent = ClampToInt32(ReadNumber(dir / "current_now").value_or(0) / 1000);
  status.batteryTemperature = ClampToInt32(ReadNumber(dir / "temp").value_or(0));
}

// The host's reading, kept until the supplies can have changed. The kernel
// announces a supply's change (plugged, unplugged, a battery's state) on its
// device-event socket, which a thread of its own waits on (it sleeps in the
// socket's read until an event comes, and marks a supply's); the question
// only looks at the mark. Where the host refuses that socket, and for
// drivers that announce no change of capacity, the folder is read again at
// the latest kHostRereadMs after the last reading. So the periodic step's
// question lists the supplies about once in that time, not at every step.
struct HostReading {
  std::mutex mutex;
  std::filesystem::path folder = kHostSupplyFolder;
  bool valid = false;
  uint64_t readAtMs = 0;
  PowerStatus status;
  bool watching = false;  // the device-event thread runs
  bool eventsTried = false;
  std::atomic<bool> announced{false};  // a supply's event came since the last question
};

HostReading& TheHostReading() {
  // Never destroyed: the output worker may ask while the process ends.
  static auto* reading = new HostReading;
  return *reading;
}

// The kernel's device-event socket (its broadcast group); -1 when the host
// refuses it.
int OpenDeviceEvents() {
  const int fd = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (fd < 0) return -1;
  sockaddr_nl address{};
  address.nl_family = AF_NETLINK;
  address.nl_groups = 1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The device-event thread: sleeps in the socket's read; a power supply's
// event (or an overflow of the socket, which may have dropped one) marks
// the reading. It runs to the end of the process.
void WatchDeviceEvents(int fd, HostReading& host) {
  char message[4096];
  for (;;) {
    const ssize_t n = recv(fd, message, sizeof message - 1, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno != ENOBUFS) break;
      host.announced.store(true);
      continue;
    }
    // The event is NUL-separated KEY=value texts after its header.
    const std::string_view text(message, size_t(n));
    if (text.find("SUBSYSTEM=power_supply") != std::string_view::npos) host.announced.store(true);
  }
  close(fd);
}

// Starts the device-event thread; false when the socket or the thread
// cannot be had.
bool StartWatchingDeviceEvents(HostReading& host) {
  const int fd = OpenDeviceEvents();
  if (fd < 0) return false;
  try {
    std::thread(WatchDeviceEvents, fd, std::ref(host)).detach();
  } catch (const std::system_error&) {
    close(fd);
    return false;
  }
  return true;
}

}  // namespace

PowerStatus ReadHostPowerStatus(const std::filesystem::path& supplyFolder) {
  PowerStatus status;  // external power, no battery
  Supplies supplies = FindSupplies(supplyFolder);
  if (!supplies.battery) return status;
  ReadBattery(*supplies.battery, supplies, status);
  return status;
}

bool GetPowerStatus(PowerStatus& out) {
  {
    std::lock_guard lock(OverrideMutex());
    const Override& o = CurrentOverride();
    if (o.active) {
      if (!o.fails) out = o.status;
      return !o.fails;
    }
  }
  HostReading& host = TheHostReading();
  std::lock_guard lock(host.mutex);
  if (!host.eventsTried) {
    host.eventsTried = true;
    host.watching = StartWatchingDeviceEvents(host);
  }
  // The kernel's events are of the host's supplies, not of a test's folder.
  const bool announced = host.watching && host.announced.exchange(false) && host.folder == kHostSupplyFolder;
  const uint64_t now = NowMs();
  if (!host.valid || announced || now - host.readAtMs >= kHostRereadMs) {
    host.status = ReadHostPowerStatus(host.folder);
    host.readAtMs = now;
    host.valid = true;
  }
  out = host.status;
  return true;
}

void SetHostSupplyFolderForTest(const std::filesystem::path& folder) {
  HostReading& host = TheHostReading();
  std::lock_guard lock(host.mutex);
  host.folder = folder.empty() ? std::filesystem::path(kHostSupplyFolder) : folder;
  host.valid = false;
}

void OverridePowerStatus(const PowerStatus& status) {
  std::lock_guard lock(OverrideMutex());
  CurrentOverride() = Override{true, false, status};
}

void OverridePowerStatusFailure() {
  std::lock_guard lock(OverrideMutex());
  CurrentOverride() = Override{true, true, PowerStatus{}};
}

void OverrideBattery(uint8_t percent, bool externalPower) {
  PowerStatus status;
  status.acLineStatus = externalPower ? kAcLineOnline : kAcLineOffline;
  status.batteryLifePercent = std::min<uint8_t>(percent, 100);
  status.batteryFlag = FlagOfPercent(status.batteryLifePercent);
  OverridePowerStatus(status);
}

void ClearPowerStatusOverride() {
  std::lock_guard lock(OverrideMutex());
  CurrentOverride() = Override{};
}

}  // namespace ostrel::win
