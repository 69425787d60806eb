// An attribute database for the attribute tests: the value, text and field
// definition streams of one attribute table and an address table, written
// with the fixture writers, mounted in a container and opened as "attr".
#pragma once
#include <memory>

#include "desktop/mapwrite/address_table_writer.h"
#include "desktop/mapwrite/record_stream_writer.h"
#include "mapdb/attributes/record_formatter.h"
#include "mapdb/db/db_engine.h"
#include "tests/mapdb/db_fixture.h"

namespace ostrel::testing {

class AttributeFixture : public ContainerFixture {
 protected:
  AttributeFixture() : streams_(writer_), addresses_(writer_) {}
  ~AttributeFixture() override {
    formatter_.reset();
    DbClose();
  }

  // Writes the records, mounts and opens the database.
  void Open() {
    streams_.Finish();
    addresses_.Finish();
    ASSERT_TRUE(AttachBytes(0, ContainerOf(writer_)));
    ASSERT_EQ(DbOpen("attr", "o"), kDbOk);
  }
  AttributeRecordFormatter& Formatter() {
    if (!formatter_) {
      formatter_ = std::make_unique<AttributeRecordFormatter>(
          0, DbRecordTypeRef{streams_.ValueFile(), streams_.ValueType()},
          DbRecordTypeRef{streams_.TextFile(), streams_.TextType()},
          DbRecordTypeRef{streams_.DefinitionFile(), streams_.DefinitionType()});
    }
    return *formatter_;
  }
  RecordTypePair Addresses(uint16_t extended) {
    RecordTypePair pair;
    pair.Set(0, addresses_.AddressFile(), addresses_.AddressType(), addresses_.NameFile(), addresses_.NameType(),
             extended);
    return pair;
  }

  mapwrite::DbWriter writer_{"attr", 1024};
  mapwrite::RecordStreamWriter streams_;
  mapwrite::AddressTableWriter addresses_;
  std::unique_ptr<AttributeRecordFormatter> formatter_;
};

}  // namespace ostrel::testing
