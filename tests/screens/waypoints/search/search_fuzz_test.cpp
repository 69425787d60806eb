// Damaged attribute databases: the sample database with bytes flipped and
// files cut short, one file at a time (the dictionary, the name-index
// records, the letter-index starts and names in text records, the main,
// link, address and value records), opened and then read and searched
// table by table. Every call must end with a result, never a crash or a
// read outside a buffer (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "mapdb/containers/container_files.h"
#include "tests/mapdb/search/attribute_db_fixture.h"
#include "tests/support/attribute_search_exercise.h"
#include "tests/support/attribute_search_sample.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;

constexpr int kVariantsPerFile = 16;

void Check(bool holds, const char* promise) { EXPECT_TRUE(holds) << promise; }

class SearchFuzz : public AttributeDbFixture {
 protected:
  SearchFuzz() : sample_("fz") {
    WriteSampleSearchDatabase(sample_);
    files_ = sample_.Files();
    info_ = InfoOf(sample_);
  }

  // Opens the files as the database and exercises it; whether it opened.
  bool Run(const std::map<std::string, std::string>& files, ExerciseCounts& counts) {
    database_.reset();
    DbClose();
    CloseMapContainers();
    ContainerWriter container;
    for (const auto& [name, bytes] : files) container.Add(name, bytes);
    if (!AttachBytes(0, container.Bytes())) return false;
    std::vector<NameTable> tables(4);
    for (uint16_t t = 0; t < tables.size(); ++t) {
      tables[t].TableIndex = t;
      tables[t].DatabaseIndex = 0;
    }
    tables[1].CreateNamePartLists();
    tables[1].LoadWordList("2 N S", kPrefixList, false);
    tables[1].LoadWordList("3 ST AVE RD", kTypeList, false);
    AttributeDatabaseSources sources;
    sources.Names = "fz";
    sources.NameTables = tables;
    sources.NameTableCount = uint16_t(tables.size());
    sources.Databases.push_back(info_);
    database_ = std::make_unique<AttributeDatabase>(sources);
    if (!database_->IsReady()) return false;
    counts = ExerciseAttributeDatabase(*database_, Check);
    database_.reset();
    return true;
  }

  AttributeDbWriter sample_;
  std::map<std::string, std::string> files_;
  MapDatabaseInfo info_;
};

TEST_F(SearchFuzz, TheUndamagedSampleIsReadWhole) {
  ExerciseCounts counts;
  ASSERT_TRUE(Run(files_, counts));
  EXPECT_GE(counts.entries, 10u);
  EXPECT_GE(counts.found, 10u);
}

TEST_F(SearchFuzz, FlippedBytesAndShortFilesInEveryFile) {
  std::mt19937 random(31);
  int opened = 0, runs = 0;
  for (const auto& [name, bytes] : files_) {
    for (int variant = 0; variant < kVariantsPerFile; ++variant) {
      SCOPED_TRACE(name + " variant " + std::to_string(variant));
      std::map<std::string, std::string> damaged = files_;
      std::string& file = damaged[name];
      if (variant == kVariantsPerFile - 1) {
        file.resize(random() % (file.size() + 1));
      } else {
        const int flips = 1 + variant * 3;
        for (int f = 0; f < flips && !file.empty(); ++f) file[random() % file.size()] ^= char(1 << (random() % 8));
      }
      ExerciseCounts counts;
      opened += Run(damaged, counts);
      ++runs;
    }
  }
  EXPECT_GT(opened, runs / 3) << "most damage leaves a database to read";
}

TEST_F(SearchFuzz, WordsOfTheRecordsAtRandom) {
  // Whole 32-bit words of the POI main records and range records replaced:
  // name ids, object ids, range and category bytes, counts and starts.
  std::mt19937 random(7);
  const std::string names[] = {"fzs0m.d", "fzs0r.d", "fzp0m.d", "fzp0t.d"};
  for (const std::string& name : names) {
    ASSERT_TRUE(files_.count(name)) << name;
    for (int variant = 0; variant < kVariantsPerFile; ++variant) {
      SCOPED_TRACE(name + " variant " + std::to_string(variant));
      std::map<std::string, std::string> damaged = files_;
      std::string& file = damaged[name];
      for (int w = 0; w < 6; ++w) {
        const size_t at = random() % (file.size() - 4);
        const uint32_t word = variant % 2 ? uint32_t(random()) : uint32_t(random() % 300);
        for (int b = 0; b < 4; ++b) file[at + size_t(b)] = char(word >> (8 * b));
      }
      ExerciseCounts counts;
      Run(damaged, counts);
    }
  }
}

}  // namespace
}  // namespace ostrel
