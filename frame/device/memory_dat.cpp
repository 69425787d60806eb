#include "frame/device/memory_dat.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "frame/base/atomic_section.h"
#include "frame/base/byte_order.h"
#include "frame/base/critical_section.h"
#include "frame/settings/memory_dat_blocks.h"
#include "frame/device/alarms.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"
#include "frame/settings/warm_start.h"

namespace ostrel {
namespace {

constexpr std::string_view kFileName = kMemoryDatFileName;
constexpr std::string_view kTemporaryName = "MEMORY.DAT.tmp";
// Largest header a reader accepts: the magic words, the size and 64 entries.
constexpr uint32_t kLargestHeader = 12 + 64 * kMemoryDatEntryBytes;

std::atomic<uint32_t> saveCounter{0};

std::mutex& SaveMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// ---- loading ----

struct LoadedBlock {
  const MemoryDatBlock* block;
  std::vector<uint8_t> bytes;
};

bool ReadAt(StorageFile* file, uint32_t offset, void* buffer, size_t n) {
  if (StorageSeek(file, static_cast<int64_t>(offset), SEEK_SET) != 0) return false;
  return StorageRead(file, buffer, n) == n;
}

// The directory of a file whose magic words and header size are sound;
// nothing when they are not, or when the directory cannot be read whole.
std::optional<std::vector<uint8_t>> ReadDirectory(StorageFile* file) {
  uint8_t start[12];
  if (!ReadAt(file, 0, start, sizeof start)) return std::nullopt;
  if (LoadU32Le(start) != kMemoryDatMagic || LoadU32Le(start + 4) != kMemoryDatMagic) return std::nullopt;
  uint32_t headerSize = LoadU32Le(start + 8);
  if (headerSize < 12 || headerSize > kLargestHeader || (headerSize - 12) % kMemoryDatEntryBytes != 0)
    return std::nullopt;
  std::vector<uint8_t> directory(headerSize - 12);
  if (StorageRead(file, directory.data(), directory.size()) != directory.size()) return std::nullopt;
  return directory;
}

// Every block the directory lists with its exact size and that the file
// holds whole, read into its own buffer.
std::vector<LoadedBlock> ReadBlocks(StorageFile* file, const std::vector<uint8_t>& directory) {
  std::vector<LoadedBlock> loaded;
  for (size_t at = 0; at + kMemoryDatEntryBytes <= directory.size(); at += kMemoryDatEntryBytes) {
    uint32_t id = LoadU32Le(&directory[at]) & 0xFF;
    if (id == kMemoryDatEndId) break;
    const MemoryDatBlock* block = FindMemoryDatBlock(id);
    if (block == nullptr || LoadU32Le(&directory[at + 8]) != block->size) continue;
    LoadedBlock read{block, std::vector<uint8_t>(block->size)};
    if (ReadAt(file, LoadU32Le(&directory[at + 4]), read.bytes.data(), block->size)) loaded.push_back(std::move(read));
  }
  return loaded;
}

void CopyIntoRecords(const std::vector<LoadedBlock>& loaded) {
  CriticalSectionGuard lock(GlobalDataLock());
  AtomicSection atomic;
  for (const LoadedBlock& read : loaded) std::memcpy(read.block->memory().data(), read.bytes.data(), read.bytes.size());
}

// ---- saving ----

// Header, blocks and save counter, copied from the records in one go.
std::vector<uint8_t> SnapshotImage(uint32_t counter) {
  std::vector<uint8_t> image(kMemoryDatFileSize);
  auto header = MemoryDatHeaderImage();
  std::memcpy(image.data(), header.data(), header.size());
  {
    CriticalSectionGuard lock(GlobalDataLock());
    AtomicSection atomic;
    size_t offset = kMemoryDatHeaderSize;
    for (const MemoryDatBlock& block : MemoryDatBlocks()) {
      std::memcpy(&image[offset], block.memory().data(), block.size);
      offset += block.size;
    }
  }
  StoreU32Le(&image[MemoryDatSaveCounterOffset()], counter);
  return image;
}

bool WriteTemporaryFile(const std::vector<uint8_t>& image) {
  StorageFile* file = StorageOpenWrite(kTemporaryName, kStorageRootInternal);
  if (file == nullptr) return false;
  bool written = StorageWrite(file, image.data(), image.size()) == kStorageOk;
  written = StorageFlush(file) == kStorageOk && written;
  return StorageClose(file) == kStorageOk && written;
}

bool ReplaceFile(const std::vector<uint8_t>& image) {
  if (WriteTemporaryFile(image) && StorageReplace(kTemporaryName, kFileName, kStorageRootInternal)) {
    return true;
  }
  StorageDelete(kTemporaryName, kStorageRootInternal);
  return false;
}

bool FileExists() {
  StorageFile* file = StorageOpenRead(kFileName, kStorageRootInternal);
  if (file == nullptr) return false;
  StorageClose(file);
  return true;
}

// Without a previous file: the header and as many whole blocks as the store
// takes, each committed before the next is tried, the file cut after the
// last whole one and put in place. The number of blocks kept (0: no file).
size_t KeepWhatFits(const std::vector<uint8_t>& image) {
  StorageFile* file = StorageOpenWrite(kTemporaryName, kStorageRootInternal);
  if (file == nullptr) return 0;
  size_t written = 0, blocks = 0;
  size_t end = kMemoryDatHeaderSize;
  for (const MemoryDatBlock& block : MemoryDatBlocks()) {
    end += block.size;
    if (StorageWrite(file, image.data() + written, end - written) != kStorageOk || StorageFlush(file) != kStorageOk)
      break;
    written = end;
    ++blocks;
  }
  StorageClose(file);
  if (blocks > 0 && StorageTruncate(kTemporaryName, kStorageRootInternal, written) &&
      StorageReplace(kTemporaryName, kFileName, kStorageRootInternal))
    return blocks;
  StorageDelete(kTemporaryName, kStorageRootInternal);
  return 0;
}

MemoryDatSaveFailure lastFailure;

}  // namespace

MemoryDatLoad LoadMemoryDat() {
  StorageFile* file = StorageOpenRead(kFileName, kStorageRootInternal);
  if (file == nullptr) return MemoryDatLoad::kNoFile;
  std::optional<std::vector<uint8_t>> directory = ReadDirectory(file);
  std::vector<LoadedBlock> loaded;
  if (directory) loaded = ReadBlocks(file, *directory);
  StorageClose(file);
  if (!directory) return MemoryDatLoad::kUnusable;
  CopyIntoRecords(loaded);
  return MemoryDatLoad::kLoaded;
}

MemoryDatSave SaveMemoryDat(int /*unused*/) {
  if (!IsWarmStartMarkerSet()) return MemoryDatSave::kNotAllowed;
  std::lock_guard one(SaveMutex());
  // The counter counts saves that reached the medium: a failed save writes
  // nothing, so the next one writes the same number again.
  const uint32_t counter = saveCounter.load() + 1;
  std::vector<uint8_t> image = SnapshotImage(counter);
  const bool hadFile = FileExists();
  const bool saved = ReplaceFile(image);
  lastFailure = {};
  if (saved) {
    saveCounter.store(counter);
  } else if (hadFile) {
    lastFailure.previousKept = true;
  } else {
    lastFailure.blocksKept = KeepWhatFits(image);
  }
  // The user must learn that what changed since the last save would be lost.
  SetMemorySaveAlarm(!saved);
  return saved ? MemoryDatSave::kSaved : MemoryDatSave::kFailed;
}

bool DeleteMemoryDat() { return StorageDelete(kFileName, kStorageRootInternal) == kStorageOk; }

uint32_t MemoryDatSaveCounter() { return saveCounter.load(); }

MemoryDatSaveFailure LastMemoryDatSaveFailure() {
  std::lock_guard one(SaveMutex());
  return lastFailure;
}

}  // namespace ostrel
