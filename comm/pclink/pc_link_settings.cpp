#include "comm/pclink/pc_link_settings.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_files.h"
#include "comm/serial/port_write_lock.h"
#include "comm/serial/serial_port_hub.h"
#include "frame/device/device_hooks.h"
#include "frame/device/memory_dat.h"
#include "frame/window/program_quit.h"
#include "frame/settings/settings_store.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

constexpr char kBaudPrefix[] = "BAUD,";
constexpr const char* kBaudTexts[] = {"1200*", "4800*", "9600*", "19200*", "57600*", "115200*"};
constexpr size_t kPortBaudByte = 8;
constexpr int kBaudDelayMs = 1000;
// Time on the line of the longest reply that may still be leaving (the CMD
// acknowledgement, 16 characters) at the slowest rate, 1200 baud.
constexpr uint32_t kSlowestReplyMs = 16 * 10 * 1000 / 1200 + 1;
constexpr char kMapPrefix[] = "MAP,";
constexpr size_t kMaxMapFileName = 14;
constexpr int kBaseMapKind = 1;
constexpr int kDetailMapKind = 2;
constexpr int kMaxMapChoice = 3;
constexpr int32_t kStartupModeFromPc = 2;

int BaudCode(const char* fields) {
  if (std::strncmp(fields, kBaudPrefix, sizeof(kBaudPrefix) - 1) != 0) return -1;
  const char* rate = fields + sizeof(kBaudPrefix) - 1;
  for (size_t code = 0; code < std::size(kBaudTexts); ++code) {
    if (std::strncmp(rate, kBaudTexts[code], std::strlen(kBaudTexts[code])) == 0) return static_cast<int>(code);
  }
  return -1;
}

// Lets the bytes already written leave at the old rate.
void LetOutputLeave(int16_t port) {
  // Taking the port's write lock waits for a writer in progress.
  { std::lock_guard lock(PortWriteLock(port)); }
  DelayTicks(MsToTicks(kBaudDelayMs));
  std::this_thread::sleep_for(std::chrono::milliseconds(GetPcLinkTiming().baudSettleMs + kSlowestReplyMs));
}

// The whole field: a name as long as the field is stored without a NUL.
void WriteFileSetting(TextSetting field, const std::string& name) {
  std::array<char, kMaxMapFileName> bytes{};
  name.copy(bytes.data(), std::min<size_t>(name.size(), field.size));
  WriteSetting(bytes.data(), field.offset, std::min<size_t>(bytes.size(), field.size));
}

}  // namespace

int HandleBaudCommand(PcLinkState& state, const char* fields) {
  int code = BaudCode(fields);
  if (code < 0) return kPcLinkUnable;
  LetOutputLeave(state.port);
  SerialPortHub::SetBaud(state.port, code);
  UpdateSetting(setting::PcLinkPortSettings,
                [code](std::array<uint8_t, 12>& ports) { ports[kPortBaudByte] = static_cast<uint8_t>(code); });
  return kPcLinkNoReply;
}

int HandleMapCommand(const char* fields) {
  if (std::strncmp(fields, kMapPrefix, sizeof(kMapPrefix) - 1) != 0) return kPcLinkNoReply;
  const char* second = fields + sizeof(kMapPrefix) - 1;
  if (!IsDigit(second[0]) || !IsDigit(second[1])) return kPcLinkNoReply;
  int kind = second[0] - '0';
  int choice = second[1] - '0';
  const char* name = second + 2;
  if (*name == ',') ++name;
  char file[kPcLinkMaxFileName + 2];
  int length = CopyFileName(name, file);
  if (length < 1 || static_cast<size_t>(length) > kMaxMapFileName) return kPcLinkNoReply;
  SetMapFromPc(kind, choice, file);
  return kPcLinkNoReply;
}

bool SetMapFromPc(int kind, int choice, std::string_view name) {
  if (kind != kBaseMapKind && kind != kDetailMapKind) return false;
  if (choice < 0 || choice > kMaxMapChoice || name.empty() || name.size() > kMaxMapFileName) return false;
  std::string text(name);
  if (!IsPlainFileName(text.c_str())) return false;
  if (kind == kBaseMapKind) {
    WriteSetting(setting::BaseMapChoice, int32_t{choice});
    WriteFileSetting(setting::BaseMapFile, text);
  } else {
    WriteSetting(setting::DetailMapChoice, int32_t{choice});
    WriteFileSetting(setting::DetailMapFile, text);
  }
  WriteSetting(setting::StartupMode, kStartupModeFromPc);
  // A restart after a failed save would start from the old file and drop the
  // choice unseen; the program goes on with it instead, and the failed save
  // shows as an alarm.
  if (SaveMemoryDat() == MemoryDatSave::kFailed) return false;
  QuitApplication(kRestartQuitCode);
  return true;
}

}  // namespace ostrel
