#include "frame/device/memory_dat.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "frame/device/alarms.h"
#include "frame/settings/memory_dat_blocks.h"
#include "frame/settings/settings_store.h"
#include "frame/settings/warm_start.h"
#include "platform/storage/device_root.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using Bytes = std::string;
using testing::kMemoryDatSize;

uint32_t U32At(const Bytes& file, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(file[at + i]);
  return v;
}

void PutU32At(Bytes& file, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
}

// The directory as the file format fixes it: {id, file offset, size}.
using Entry = testing::MemoryDatEntry;
constexpr const auto& kExpectedDirectory = testing::kMemoryDatDirectory;

Entry ExpectedEntry(uint32_t id) { return testing::DirectoryEntry(id); }

// Directory position (0..17) of a block id in the written header.
size_t EntryPosition(uint32_t id) {
  for (size_t i = 0; i < std::size(kExpectedDirectory); ++i)
    if (kExpectedDirectory[i].id == id) return 12 + 12 * i;
  return 0;
}

// True when the n bytes at offset are all one value.
bool IsUniform(const Bytes& file, size_t offset, size_t n) {
  for (size_t i = offset + 1; i < offset + n; ++i)
    if (file[i] != file[offset]) return false;
  return true;
}

// Fills one record with one byte value.
void FillBlock(uint8_t id, uint8_t value) {
  CriticalSectionGuard lock(GlobalDataLock());
  AtomicSection atomic;
  auto bytes = FindMemoryDatBlock(id)->memory();
  std::memset(bytes.data(), value, bytes.size());
}

// Fills every record with bytes that depend on the block and a seed.
void FillRecords(uint8_t seed) {
  CriticalSectionGuard lock(GlobalDataLock());
  AtomicSection atomic;
  for (const MemoryDatBlock& block : MemoryDatBlocks()) {
    auto bytes = block.memory();
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + block.id * 7 + i * 13);
  }
}

std::vector<uint8_t> RecordBytes(uint32_t id) {
  auto bytes = FindMemoryDatBlock(id)->memory();
  return {bytes.begin(), bytes.end()};
}

std::vector<uint8_t> ExpectedRecordBytes(uint32_t id, uint8_t seed) {
  std::vector<uint8_t> bytes(FindMemoryDatBlock(id)->size);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed + id * 7 + i * 13);
  return bytes;
}

constexpr uint8_t kSaved = 1;   // the records when the file was written
constexpr uint8_t kMemory = 2;  // the records before the load

class MemoryDatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage::SetDeviceRoot(root_.Path());
    SetWarmStartMarker(1);
  }
  void TearDown() override {
    SetWarmStartMarker(0);
    ResetSettingsToFactory();
  }

  std::filesystem::path FilePath() const { return root_.Internal() / "MEMORY.DAT"; }
  Bytes ReadFile() const { return root_.ReadFile("DaVadero/MEMORY.DAT"); }
  void WriteFile(const Bytes& bytes) const { root_.WriteFile("DaVadero/MEMORY.DAT", bytes); }

  // A file written from records filled with kSaved; the records then hold kMemory.
  Bytes SaveThenChangeMemory() {
    FillRecords(kSaved);
    EXPECT_EQ(SaveMemoryDat(1), MemoryDatSave::kSaved);
    FillRecords(kMemory);
    return ReadFile();
  }

  testing::TestRoot root_;
};

TEST_F(MemoryDatTest, RoundTripRestoresEveryBlock) {
  SaveThenChangeMemory();
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  for (const MemoryDatBlock& block : MemoryDatBlocks())
    EXPECT_EQ(RecordBytes(block.id), ExpectedRecordBytes(block.id, kSaved)) << "block " << int(block.id);
}

TEST_F(MemoryDatTest, WrittenFileHasTheFixedLayout) {
  Bytes file = SaveThenChangeMemory();
  ASSERT_EQ(file.size(), kMemoryDatSize);
  EXPECT_EQ(U32At(file, 0), 0x7FF37FF3u);
  EXPECT_EQ(U32At(file, 4), 0x7FF37FF3u);
  EXPECT_EQ(U32At(file, 8), 228u);
  for (size_t i = 0; i < std::size(kExpectedDirectory); ++i) {
    const Entry& e = kExpectedDirectory[i];
    EXPECT_EQ(U32At(file, 12 + 12 * i), e.id) << i;
    EXPECT_EQ(U32At(file, 16 + 12 * i), e.offset) << i;
    EXPECT_EQ(U32At(file, 20 + 12 * i), e.size) << i;
    if (e.id == 29 || e.id == 255) continue;
    std::vector<uint8_t> block(file.begin() + e.offset, file.begin() + e.offset + e.size);
    EXPECT_EQ(block, ExpectedRecordBytes(e.id, kSaved)) << "block " << e.id;
  }
  EXPECT_EQ(U32At(file, ExpectedEntry(29).offset), MemoryDatSaveCounter());
}

TEST_F(MemoryDatTest, SaveCounterCountsSavesOfThisRun) {
  uint32_t before = MemoryDatSaveCounter();
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  EXPECT_EQ(U32At(ReadFile(), 135026), before + 1);
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  EXPECT_EQ(U32At(ReadFile(), 135026), before + 2);
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_EQ(MemoryDatSaveCounter(), before + 2);  // not taken from the file
}

TEST_F(MemoryDatTest, NoFile) {
  FillRecords(kMemory);
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kNoFile);
  EXPECT_FALSE(MemoryDatWasLoaded(MemoryDatLoad::kNoFile));
  EXPECT_EQ(RecordBytes(5), ExpectedRecordBytes(5, kMemory));
}

TEST_F(MemoryDatTest, SaveIsRefusedWhileTheMarkerIsClear) {
  SetWarmStartMarker(0);
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kNotAllowed);
  EXPECT_FALSE(std::filesystem::exists(FilePath()));
  SetWarmStartMarker(0x10000);  // only the low 16 bits count
  EXPECT_FALSE(IsWarmStartMarkerSet());
}

TEST_F(MemoryDatTest, DeleteRemovesTheFile) {
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  EXPECT_TRUE(DeleteMemoryDat());
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kNoFile);
  EXPECT_FALSE(DeleteMemoryDat());
}

// A damaged file: what the load reports and which blocks it may take. Every
// other record must keep what it held before the load.
struct DamageCase {
  const char* name;
  std::function<void(Bytes&)> damage;
  MemoryDatLoad result;
  std::vector<uint32_t> loadedBlocks;  // blocks taken from the file
};

const std::vector<uint32_t> kAllBlocks = {1, 2, 3, 4, 5, 6, 15, 7, 8, 9, 10, 11, 12, 14, 16, 18};

std::vector<uint32_t> AllBlocksBut(std::initializer_list<uint32_t> left) {
  std::vector<uint32_t> result;
  for (uint32_t id : kAllBlocks)
    if (std::find(left.begin(), left.end(), id) == left.end()) result.push_back(id);
  return result;
}

std::vector<DamageCase> DamageCases() {
  return {
      {"wrong first magic", [](Bytes& f) { PutU32At(f, 0, 0x7FF37FF2); }, MemoryDatLoad::kUnusable, {}},
      {"wrong second magic", [](Bytes& f) { PutU32At(f, 4, 0); }, MemoryDatLoad::kUnusable, {}},
      {"header size below 12", [](Bytes& f) { PutU32At(f, 8, 4); }, MemoryDatLoad::kUnusable, {}},
      {"header size of 4 GB", [](Bytes& f) { PutU32At(f, 8, 0xFFFFFFFF); }, MemoryDatLoad::kUnusable, {}},
      {"header size not whole entries", [](Bytes& f) { PutU32At(f, 8, 230); }, MemoryDatLoad::kUnusable, {}},
      {"header size of 65 entries", [](Bytes& f) { PutU32At(f, 8, 12 + 12 * 65); }, MemoryDatLoad::kUnusable, {}},
      {"empty file", [](Bytes& f) { f.clear(); }, MemoryDatLoad::kUnusable, {}},
      {"cut inside the magic", [](Bytes& f) { f.resize(6); }, MemoryDatLoad::kUnusable, {}},
      {"cut inside the directory", [](Bytes& f) { f.resize(100); }, MemoryDatLoad::kUnusable, {}},
      {"cut inside the track block", [](Bytes& f) { f.resize(70000); }, MemoryDatLoad::kLoaded,
       AllBlocksBut({12, 14, 16, 18})},
      {"cut before the last byte", [](Bytes& f) { f.resize(kMemoryDatSize - 1); }, MemoryDatLoad::kLoaded,
       kAllBlocks},
      {"settings entry of 1236 bytes", [](Bytes& f) { PutU32At(f, EntryPosition(5) + 8, 1236); },
       MemoryDatLoad::kLoaded, AllBlocksBut({5})},
      {"waypoint offset beyond the file", [](Bytes& f) { PutU32At(f, EntryPosition(3) + 4, 0x7FFFFFF0); },
       MemoryDatLoad::kLoaded, AllBlocksBut({3})},
      {"track offset running past the end",
       [](Bytes& f) { PutU32At(f, EntryPosition(12) + 4, kMemoryDatSize - 100); },
       MemoryDatLoad::kLoaded, AllBlocksBut({12})},
      {"track offset beyond 2 GB", [](Bytes& f) { PutU32At(f, EntryPosition(12) + 4, 0xFFFFFF00); },
       MemoryDatLoad::kLoaded, AllBlocksBut({12})},
      {"unused id in place of the routes", [](Bytes& f) { PutU32At(f, EntryPosition(4), 13); },
       MemoryDatLoad::kLoaded, AllBlocksBut({4})},
      {"end entry before the user grids", [](Bytes& f) { PutU32At(f, EntryPosition(18), 255); },
       MemoryDatLoad::kLoaded, AllBlocksBut({18})},
      {"directory of no entries", [](Bytes& f) { PutU32At(f, 8, 12); }, MemoryDatLoad::kLoaded, {}},
  };
}

TEST_F(MemoryDatTest, DamagedFilesLoseNothingStored) {
  const Bytes good = SaveThenChangeMemory();
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.name);
    FillRecords(kMemory);
    Bytes damaged = good;
    c.damage(damaged);
    WriteFile(damaged);
    EXPECT_EQ(LoadMemoryDat(), c.result);
    for (uint32_t id : kAllBlocks) {
      bool loaded = std::find(c.loadedBlocks.begin(), c.loadedBlocks.end(), id) != c.loadedBlocks.end();
      EXPECT_EQ(RecordBytes(id), ExpectedRecordBytes(id, loaded ? kSaved : kMemory)) << "block " << id;
    }
  }
}

TEST_F(MemoryDatTest, UnusableFileCountsAsNotLoaded) {
  EXPECT_FALSE(MemoryDatWasLoaded(MemoryDatLoad::kUnusable));
  EXPECT_TRUE(MemoryDatWasLoaded(MemoryDatLoad::kLoaded));
}

TEST_F(MemoryDatTest, ShortSettingsEntryLeadsToFactorySettings) {
  ResetSettingsToFactory();
  WriteSetting(setting::TrackMode, int32_t{6});
  ASSERT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  Bytes file = ReadFile();
  PutU32At(file, EntryPosition(5) + 8, 1236);
  WriteFile(file);
  GetSettingsBlock() = SettingsBlock{};  // the initial contents at start-up
  ASSERT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  EXPECT_TRUE(ValidateSettingsBlock(0));
  EXPECT_EQ(ReadSetting(setting::TrackMode), 1);
}

TEST_F(MemoryDatTest, DirectoryInAnyOrderIsRead) {
  Bytes file = SaveThenChangeMemory();
  // Swap the save counter entry (first) with the settings entry.
  Bytes counter = file.substr(EntryPosition(29), 12);
  Bytes settings = file.substr(EntryPosition(5), 12);
  file.replace(EntryPosition(29), 12, settings);
  file.replace(EntryPosition(5), 12, counter);
  WriteFile(file);
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
  for (uint32_t id : kAllBlocks) EXPECT_EQ(RecordBytes(id), ExpectedRecordBytes(id, kSaved)) << id;
}

TEST_F(MemoryDatTest, FailedSaveIsReportedAndKeepsTheOldFile) {
  const Bytes old = SaveThenChangeMemory();
  std::filesystem::create_directory(root_.Internal() / "MEMORY.DAT.tmp");  // cannot be created
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kFailed);
  EXPECT_EQ(ReadFile(), old);
}

// A failed save is shown (the memory-save alarm, listed and queued for its
// window) and not counted: the next save that succeeds writes the number
// the failed one would have written, and clears the alarm.
TEST_F(MemoryDatTest, FailedSaveRaisesTheAlarmAndIsNotCounted) {
  ResetAlarms();
  SaveThenChangeMemory();
  const uint32_t counted = MemoryDatSaveCounter();
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kMemorySaveFailed));
  const std::filesystem::path blocker = root_.Internal() / "MEMORY.DAT.tmp";
  std::filesystem::create_directory(blocker);
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kFailed);
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kFailed);
  EXPECT_EQ(MemoryDatSaveCounter(), counted);
  EXPECT_TRUE(IsAlarmActive(AlarmKind::kMemorySaveFailed));
  EXPECT_EQ(AlarmRaiseCount(AlarmKind::kMemorySaveFailed), 1) << "one alarm while the saves keep failing";
  const AlarmRecord* alarm = FindAlarm(AlarmKind::kMemorySaveFailed, 0);
  ASSERT_NE(alarm, nullptr);
  EXPECT_STREQ(alarm->title, "File Error");
  EXPECT_NE(std::string(alarm->text).find("MEMORY.DAT"), std::string::npos) << alarm->text;

  std::filesystem::remove(blocker);
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kSaved);
  EXPECT_EQ(MemoryDatSaveCounter(), counted + 1);
  EXPECT_EQ(U32At(ReadFile(), ExpectedEntry(29).offset), counted + 1);
  EXPECT_FALSE(IsAlarmActive(AlarmKind::kMemorySaveFailed));
  ResetAlarms();
}

TEST_F(MemoryDatTest, SaveWithoutTheInternalFolderFails) {
  std::filesystem::remove_all(root_.Internal());
  EXPECT_EQ(SaveMemoryDat(), MemoryDatSave::kFailed);
}

// A full medium: writes beyond 64 KB fail. The old file stays whole and no
// temporary file is left behind.
TEST_F(MemoryDatTest, FullMediumKeepsTheOldFile) {
  const Bytes old = SaveThenChangeMemory();
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  MemoryDatSave result = SaveMemoryDat();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_EQ(result, MemoryDatSave::kFailed);
  EXPECT_EQ(ReadFile(), old);
  EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT.tmp"));
  EXPECT_TRUE(LastMemoryDatSaveFailure().previousKept);
}

// The same full medium without a previous file (a fresh root): the blocks
// that fit whole are kept, in the file's order, and a load takes them; the
// rest keep what the records held. Without room for a first block, nothing.
TEST_F(MemoryDatTest, FullMediumWithoutAFileKeepsTheBlocksThatFit) {
  struct Case {
    rlim_t limit;
    size_t blocks;  // the leading blocks that fit whole
  } cases[] = {{64 * 1024, 12}, {50 * 1024, 3}, {1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    std::filesystem::remove(FilePath());
    FillRecords(kSaved);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MemoryDatSave result = SaveMemoryDat();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(result, MemoryDatSave::kFailed);
    const MemoryDatSaveFailure failure = LastMemoryDatSaveFailure();
    EXPECT_FALSE(failure.previousKept);
    EXPECT_EQ(failure.blocksKept, c.blocks);
    EXPECT_FALSE(std::filesystem::exists(root_.Internal() / "MEMORY.DAT.tmp"));
    if (c.blocks == 0) {
      EXPECT_FALSE(std::filesystem::exists(FilePath()));
      continue;
    }
    size_t end = kMemoryDatHeaderSize;
    for (size_t i = 0; i < c.blocks; ++i) end += MemoryDatBlocks()[i].size;
    EXPECT_EQ(std::filesystem::file_size(FilePath()), end);
    FillRecords(kMemory);
    EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
    for (size_t i = 0; i < MemoryDatBlocks().size(); ++i) {
      const uint8_t id = MemoryDatBlocks()[i].id;
      EXPECT_EQ(RecordBytes(id), ExpectedRecordBytes(id, i < c.blocks ? kSaved : kMemory)) << "block " << int(id);
    }
  }
}

// Saves from the GUI and the PC-link threads at once, while a third thread
// rewrites the track log: every file written is whole, and no block in it is
// torn (the track block is always one byte value throughout).
TEST_F(MemoryDatTest, ConcurrentSavesWriteWholeUntornFiles) {
  // The track block starts uniform: a save may come before the writer's
  // first pass, and earlier tests leave it patterned.
  FillBlock(12, 0);
  std::atomic<bool> stop{false};
  std::thread writer([&stop] {
    auto track = FindMemoryDatBlock(12)->memory();
    for (uint8_t value = 0; !stop.load(); ++value) {
      {
        CriticalSectionGuard lock(GlobalDataLock());
        AtomicSection atomic;
        std::memset(track.data(), value, track.size());
      }
      std::this_thread::yield();
    }
  });
  std::atomic<int> failures{0};
  std::atomic<int> torn{0};
  const Entry track = ExpectedEntry(12);
  auto saver = [&] {
    for (int i = 0; i < 8; ++i) {
      if (SaveMemoryDat() != MemoryDatSave::kSaved) ++failures;
      Bytes file = ReadFile();  // this save's file, or a later one
      if (file.size() != kMemoryDatSize || !IsUniform(file, track.offset, track.size))
        ++torn;
    }
  };
  std::thread a(saver);
  std::thread b(saver);
  a.join();
  b.join();
  stop = true;
  writer.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  Bytes file = ReadFile();
  ASSERT_EQ(file.size(), kMemoryDatSize);
  EXPECT_EQ(U32At(file, ExpectedEntry(29).offset), MemoryDatSaveCounter());
  EXPECT_EQ(LoadMemoryDat(), MemoryDatLoad::kLoaded);
}

}  // namespace
}  // namespace ostrel
