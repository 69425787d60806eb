// A map database (dictionary "shop.dbd", data and compressed key files) in a
// container: opened, every record type walked, its records and fields read,
// and the sets of each record followed, as the search screens do.
#include <cstdint>
#include <string>

#include "mapdb/containers/container_files.h"
#include "mapdb/db/db_engine.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  if (!fuzz::MountContainer(std::string(fuzz::AsText(data, size)))) return 0;
  if (DbOpen("shop", "o") == kDbOk) {
    uint8_t record[256];
    for (int type : {10000, 10001, 10002}) {
      int16_t s = DbFirstRecordOfType(type, -1);
      for (int n = 0; s == kDbOk && n < 200; s = DbNextRecordOfType(-1), ++n) {
        DbReadCurrentRecord(record, -1);
        for (int field = 0; field < 4; ++field) DbReadCurrentField((type - 10000) * 1000 + field, record, -1);
        for (int set : {20000, 20001}) {
          if (DbSetOwnerToCurrent(set, -1) != kDbOk) continue;
          for (int m = 0; m < 50 && DbFindNextMember(set, -1) == kDbOk; ++m) DbReadCurrentRecord(record, -1);
        }
      }
    }
    uint32_t count = 0;
    DbCountMembers(20000, count, -1);
    DbClose();
  }
  CloseMapContainers();
  return 0;
}
