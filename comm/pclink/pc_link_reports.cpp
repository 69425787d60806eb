/*
 * Builds the replies to the PC's questions about version, memory, free space and map set, and
 * sends each one without asking for an acknowledgement. The first three go through SendFormatted
 * with a format and a value list; the map reply is put together as a string and finished by
 * SendBuilt, because its list of group names varies in length. The map groups are the only state
 * kept here: another thread may replace them, so a reply works on its own shared reference.
 */
#include "comm/pclink/pc_link_reports.h"

#include <algorithm>
#include <mutex>
#include <cstdio>
#include <string>
#include <utility>

#include "comm/nmea/nmea_sentence_text.h"
#include "comm/nmea/sentence_checksum.h"
#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_files.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_sentence.h"
#include "frame/device/device_serial_number.h"
#include "frame/storage/storage_paths.h"
#include "frame/storage/storage_space.h"

namespace ostrel {
namespace {

constexpr char kVersionText[] = "VER 1 44";
constexpr char kProductWord[] = "Plenvo";
// The protocol version is literal text in both version formats, so a change of
// kLinkProtocolVersion has to be made here by hand too.
constexpr char kVersionFormat[] = ",119%s%s*";
constexpr char kVersionSerialFormat[] = ",119%s%s,%s*";
constexpr char kMemoryFormat[] = "%d%d%d%d*";
// The 'd' behind each %u is literal text: the PC receives "1000d", not "1000".
constexpr char kFreeSpaceFormat[] = "%ud%ud*";
constexpr uint64_t kBytesPerMiB = 1048576;
constexpr char kNoMapSetReply[] = "$PZTLMPH,,,,,,,,";
constexpr char kNoStorageReply[] = "$PZTLMPH,0,,,,,,,";
constexpr char kMapPartitionStart[] = "$PZTLMPH,";

std::mutex mapGroupsLock;
std::shared_ptr<const PcLinkMapGroups> mapGroups;

// Copies the pointer under the lock and returns it; the copy keeps the groups alive while a reply
// is built, without holding up SetPcLinkMapGroups.
std::shared_ptr<const PcLinkMapGroups> CurrentMapGroups() {
  std::lock_guard<std::mutex> lock(mapGroupsLock);
  return mapGroups;
}

int SendFormatted(PcLinkState& state, const char* format, int command, std::span<const PcLinkValue> values) {
  char sentence[kPcLinkSentenceBytes + 1];
  size_t length = FormatPcLinkSentence(sentence, format, command, values);
  PcLinkSendSentence(sentence, length, state, false);
  return kPcLinkNoReply;
}

// Free MiB of root 0 or 2, -1 when the root's space cannot be read.
int32_t FreeMiB(int root) {
  uint64_t total = 0;
  uint64_t free = 0;
  if (!StorageRootExists(root) || !GetDiskSpace(root, total, free)) return -1;
  // Rounds down, so 1572864 bytes report 1; the limit keeps a huge disk from turning into a
  // negative number, which would read as the -1 of a failure.
  return static_cast<int32_t>(std::min<uint64_t>(free / kBytesPerMiB, INT32_MAX));
}

// Appends "*hh\r\n" to the hand-built text and sends it once.
int SendBuilt(PcLinkState& state, std::string text) {
  char sentence[kPcLinkSentenceBytes + 1];
  // Text that is too long is cut at its end, so that the checksum tail still fits into the
  // sentence.
  size_t end = std::min(text.size(), kPcLinkSentenceBytes - kSentenceChecksumTail);
  text.copy(sentence, end);
  if (!AppendSentenceChecksum(sentence, 1, end, sizeof sentence)) return kPcLinkNoReply;
  PcLinkSendSentence(sentence, end, state, false);
  return kPcLinkNoReply;
}

// Names and versions come from the map files: nothing in them may end a
// field or the sentence.
std::string Text(const char* text) { return text ? SentenceSafeText(text) : std::string(); }

// With groups Base (version 1.0), A and B (A has version 2.1), first = 500, second = 0 and free =
// 1000 this gives "$PZTLMPH,1,1000d,Base,1.0,500,A;B,2.1,0". Of the groups behind the base map
// only group 1 has its version sent. Fields without a value stay empty but keep their commas, so
// the later ones do not move.
std::string MapPartitionFields(const PcLinkMapGroups& groups, uint32_t first, uint32_t second, uint32_t free) {
  int count = groups.Count();
  int containers = (first > 0 ? 1 : 0) + (second > 0 ? 1 : 0);
  std::string text = kMapPartitionStart + std::to_string(containers);
  text += "," + std::to_string(std::min(free, kPcLinkFreeBytesCap)) + "d";
  text += ",";
  if (containers > 0) text += Text(groups.Name(0)) + "," + Text(groups.Version(0));
  else text += ",";
  text += "," + std::to_string(first) + ",";
  for (int g = 1; g < count; ++g) text += (g > 1 ? ";" : "") + Text(groups.Name(g));
  text += ",";
  if (count > 1) text += Text(groups.Version(1));
  text += "," + std::to_string(second);
  return text;
}

}  // namespace

int GetLinkProtocolVersion() { return kLinkProtocolVersion; }

int SendVersion(PcLinkState& state, int parameter) {
  std::string serial = DeviceSerialNumber();
  // The parameter is the character '2', not the number. The serial string must live until the
  // sentence is formatted, as the value is made from its c_str().
  if (parameter == '2' && !serial.empty()) {
    const PcLinkValue values[] = {kVersionText, kProductWord, serial.c_str()};
    return SendFormatted(state, kVersionSerialFormat, kPcLinkVer, values);
  }
  const PcLinkValue values[] = {kVersionText, kProductWord};
  return SendFormatted(state, kVersionFormat, kPcLinkVer, values);
}

int SendMemoryReport(PcLinkState& state) {
  const PcLinkValue values[] = {int32_t{-1}, FreeMiB(kStorageRootInternal), FreeMiB(kStorageRootCard), int32_t{-1}};
  return SendFormatted(state, kMemoryFormat, kPcLinkMem, values);
}

int SendFreeSpace(PcLinkState& state) {
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t free = 0;
  QueryStorageSpace(PcLinkDataStorageRoot(), first, second, free);
  const PcLinkValue values[] = {std::min(free, kPcLinkFreeBytesCap), uint32_t{0}};
  return SendFormatted(state, kFreeSpaceFormat, kPcLinkFre, values);
}

void SetPcLinkMapGroups(std::shared_ptr<const PcLinkMapGroups> groups) {
  // Declared outside the locked block: std::mutex is not recursive, so a destructor that came back
  // to this lock would hang.
  std::shared_ptr<const PcLinkMapGroups> old;
  {
    std::lock_guard<std::mutex> lock(mapGroupsLock);
    old = std::exchange(mapGroups, std::move(groups));
  }
  // The old directory goes when its last reader lets it go, outside the lock.
}

int SendMapPartitionReply(PcLinkState& state) {
  const std::shared_ptr<const PcLinkMapGroups> groups = CurrentMapGroups();
  if (!groups || groups->Count() <= 0) return SendBuilt(state, kNoMapSetReply);
  uint32_t first = 0;
  uint32_t second = 0;
  uint32_t free = 0;
  QueryStorageSpace(PcLinkDataStorageRoot(), first, second, free);
  uint64_t total = 0;
  uint64_t freeBytes = 0;
  // Only the success of this call counts; the free bytes sent are those of QueryStorageSpace. The
  // first field tells the two short replies apart: empty without a map set, 0 without readable
  // storage.
  if (!GetDiskSpace(PcLinkDataStorageRoot(), total, freeBytes)) return SendBuilt(state, kNoStorageReply);
  return SendBuilt(state, MapPartitionFields(*groups, first, second, free));
}

}  // namespace ostrel
