// Truncated and bit-flipped containers, dictionaries and record files fed to
// the readers: every call must end with a status, never a crash or a read
// outside a buffer (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <random>

#include "mapdb/db/db_engine.h"
#include "tests/mapdb/db_fixture.h"

namespace ostrel {
namespace {

using namespace ostrel::testing;

using namespace ostrel::mapwrite;

class ReaderFuzz : public ContainerFixture {
 protected:
  ~ReaderFuzz() override { DbClose(); }
  // Runs every reader over the mounted container.
  void Exercise() {
    char buffer[64];
    // Reads a subfile directly first, so the container layer is exercised even when the dictionary
    // is too damaged to open.
    SubfileHandle h = OpenContainerSubfile("shopst.d2", 0);
    if (!SubfileHandleFailed(h)) {
      SeekContainerSubfile(h, 100, 0);
      ReadContainerSubfile(h, buffer, sizeof buffer);
      CloseContainerSubfile(h);
    }
    if (DbOpen("shop", "o") != kDbOk) return;
    uint8_t data[64];
    for (int type : {10000, 10001, 10002}) {
      // The caps of 200 records and 50 members end the walks when damaged counts or links would
      // make them very long or circular; the intact database has 6 cities and 24 streets.
      for (int16_t s = DbFirstRecordOfType(type, -1), n = 0; s == kDbOk && n < 200; s = DbNextRecordOfType(-1), ++n) {
        DbReadCurrentRecord(data, -1);
        for (int field = 0; field < 3; ++field) DbReadCurrentField((type - 10000) * 1000 + field, data, -1);
        if (DbSetOwnerToCurrent(20001, -1) == kDbOk) {
          for (int m = 0; m < 50 && DbFindNextMember(20001, -1) == kDbOk; ++m) DbReadCurrentRecord(data, -1);
        }
      }
    }
    uint32_t count = 0;
    DbCountMembers(20000, count, -1);
    DbClose();
  }
  void Mount(const std::string& bytes) {
    CloseMapContainers();
    Put(0, "f.vkx", bytes);
    // The result is ignored on purpose: a damaged container may be refused, and the readers must
    // cope with that too.
    Attach(0, "f.vkx", 0);
  }
};

TEST_F(ReaderFuzz, TruncatedAndFlippedContainersNeverCrash) {
  const std::string good = ContainerOf(ShopDatabase(6, 4));
  // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
  std::mt19937 random(1234);
  // The step gives at most 97 cuts, beginning with an empty file.
  for (size_t cut = 0; cut < good.size(); cut += 1 + good.size() / 97) {
    Mount(good.substr(0, cut));
    Exercise();
  }
  for (int round = 0; round < 300; ++round) {
    std::string bytes = good;
    int flips = 1 + int(random() % 8);
    for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] ^= char(1 << (random() % 8));
    Mount(bytes);
    Exercise();
  }
}

TEST_F(ReaderFuzz, FlippedDictionaryAndRecordFilesNeverCrash) {
  const auto files = ShopDatabase(6, 4).Files();
  std::mt19937 random(99);
  for (int round = 0; round < 400; ++round) {
    ContainerWriter c;
    // Damages one file per round and builds the container anew around it, so the container itself
    // stays well formed and the damage gets through to the database readers.
    auto victim = std::next(files.begin(), long(random() % files.size()));
    for (const auto& [name, bytes] : files) {
      std::string data = bytes;
      if (name == victim->first) {
        if (random() % 4 == 0) data.resize(random() % (data.size() + 1));
        // The emptiness check guards the modulo, as the cut above may leave no bytes.
        for (int f = 0; f < 4 && !data.empty(); ++f) data[random() % data.size()] ^= char(1 << (random() % 8));
      }
      c.Add(name, data);
    }
    Mount(c.Bytes());
    Exercise();
  }
}

}  // namespace
}  // namespace ostrel
