#include "session/device_session.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

#include "frame/base/atomic_section.h"
#include "frame/base/byte_order.h"
#include "frame/base/critical_section.h"
#include "frame/device/memory_dat.h"
#include "frame/settings/memory_dat_blocks.h"
#include "platform/storage/device_root.h"
#include "session/module_initialisers.h"

namespace ostrel::session {
namespace {

// The blocks of what the user made on the device (waypoints, routes, track
// log, waypoint messages, user datums, user grids): a start-up check that
// resets one of them loses it.
struct KeptBlock {
  uint32_t id;
  const char* name;
};
constexpr KeptBlock kKeptBlocks[] = {{3, "waypoints"},          {4, "routes"},       {12, "track log"},
                                     {14, "waypoint messages"}, {16, "user datums"}, {18, "user grids"}};

std::atomic<uint64_t> nextSessionId{0};
// The session whose root the stores hold; 0 none.
std::atomic<uint64_t> storesHolder{0};

// The file offset and size of a block as the header's directory gives them.
std::optional<std::pair<uint32_t, uint32_t>> BlockPlace(uint32_t id) {
  const auto header = MemoryDatHeaderImage();
  for (uint32_t k = 0; k < kMemoryDatDirectoryEntries; ++k) {
    const uint8_t* entry = header.data() + 12 + k * kMemoryDatEntryBytes;
    if (LoadU32Le(entry) == id) return std::make_pair(LoadU32Le(entry + 4), LoadU32Le(entry + 8));
  }
  return std::nullopt;
}

// Every record MEMORY.DAT carries put back as the process had it when the
// first session loaded (before anything was loaded): the start-up checks
// then treat what the root's file does not bring as a device without it
// does, and nothing of a root loaded before stays.
void RestoreFirstRecords() {
  CriticalSectionGuard lock(GlobalDataLock());
  AtomicSection atomic;
  static const std::vector<std::vector<uint8_t>> first = [] {
    std::vector<std::vector<uint8_t>> records;
    for (const MemoryDatBlock& block : MemoryDatBlocks()) {
      const std::span<uint8_t> memory = block.memory();
      records.emplace_back(memory.begin(), memory.end());
    }
    return records;
  }();
  size_t k = 0;
  for (const MemoryDatBlock& block : MemoryDatBlocks()) {
    const std::span<uint8_t> memory = block.memory();
    if (k < first.size() && first[k].size() == memory.size()) std::copy(first[k].begin(), first[k].end(), memory.begin());
    ++k;
  }
}

// The first kept block the start-up checks changed, against the file's bytes.
const KeptBlock* ResetBlock(const std::string& file) {
  for (const KeptBlock& kept : kKeptBlocks) {
    const MemoryDatBlock* block = FindMemoryDatBlock(kept.id);
    const auto place = BlockPlace(kept.id);
    if (block == nullptr || !place) continue;
    const std::span<uint8_t> memory = block->memory();
    const bool whole = file.size() >= size_t(place->first) + place->second && memory.size() == place->second;
    if (!whole || std::memcmp(file.data() + place->first, memory.data(), memory.size()) != 0) return &kept;
  }
  return nullptr;
}

}  // namespace

DeviceSession::~DeviceSession() {
  uint64_t mine = id_;
  if (mine != 0) storesHolder.compare_exchange_strong(mine, 0);
}

bool DeviceSession::Open(const std::filesystem::path& root, std::string& error) {
  if (IsOpen()) {
    error = "a session holds " + root_.Folder().string() + " already";
    return false;
  }
  root_ = DeviceRoot(root);
  if (!root_.HasInternalFolder()) {
    error = root.string() + " is no device root (it has no " + root_.InternalFolder().filename().string() + " folder)";
    return false;
  }
  if (!lock_.Take(root_, error)) return false;
  id_ = ++nextSessionId;
  return true;
}

bool DeviceSession::LoadStores(std::string& error) {
  if (!IsOpen()) {
    error = "no device root is open";
    return false;
  }
  const std::filesystem::path memoryDat = root_.InternalFolder() / kMemoryDatFileName;
  std::error_code code;
  const bool present = std::filesystem::exists(memoryDat, code);
  std::string file;
  if (present) {
    std::ifstream in(memoryDat, std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The program's storage layer reads and saves MEMORY.DAT on its root.
  storage::SetDeviceRoot(root_.Folder());
  RestoreFirstRecords();
  storesHolder = id_;
  const bool loaded = RunModuleInitialisers();
  if (present && !loaded) {
    storesHolder = 0;
    error = memoryDat.string() + " is not a MEMORY.DAT the program reads";
    return false;
  }
  if (!present) return true;
  if (const KeptBlock* reset = ResetBlock(file)) {
    storesHolder = 0;
    error = memoryDat.string() + ": its " + reset->name +
            " do not pass the program's checks (the program would reset them); start the program once, or "
            "mend the file";
    return false;
  }
  return true;
}

bool DeviceSession::HoldsStores() const { return id_ != 0 && storesHolder.load() == id_; }

bool DeviceSession::SaveStores(std::string& error) {
  if (!HoldsStores()) {
    error = "the stores do not hold " + root_.Folder().string() + "'s MEMORY.DAT (another root's were loaded after it)";
    return false;
  }
  const std::filesystem::path file = root_.InternalFolder() / kMemoryDatFileName;
  std::error_code ec;
  const bool hadFile = std::filesystem::exists(file, ec) || ec;
  if (SaveMemoryDat() != MemoryDatSave::kSaved) {
    if (hadFile) {
      error = file.string() + " could not be written; the old file stays";
      return false;
    }
    // Without a file before, the program keeps the blocks that fitted; a
    // tool's save is whole or nothing: what it began goes.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    error = file.string() + " could not be written; there was none before, and none is left";
    return false;
  }
  return true;
}

}  // namespace ostrel::session
