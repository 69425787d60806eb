// A device root with one map container holding the databases a test
// writes, opened with the engine.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "desktop/mapwrite/name_index_writer.h"
#include "mapdb/db/db_engine.h"
#include "mapdb/search/record_search.h"
#include "tests/mapdb/db_fixture.h"

namespace ostrel::testing {

class SearchFixture : public ContainerFixture {
 protected:
  ~SearchFixture() override { DbClose(); }

  // Mounts the database's files and opens it.
  void Open(const mapwrite::DbWriter& w, const std::string& names) {
    ASSERT_TRUE(AttachBytes(0, ContainerOf(w)));
    ASSERT_EQ(DbOpen(names, "o"), kDbOk);
  }
};

// The files, types and sets of a written categorised table.
inline SearchRecordTypes FilesOf(const mapwrite::NameIndexWriter& n) {
  return {n.File(0), n.File(1), n.File(2), n.File(3), n.File(4)};
}
inline SearchRecordTypes TypesOf(const mapwrite::NameIndexWriter& n) {
  return {n.RangeType(), n.CategoryType(), n.MainType(), n.TextType(), n.PartType()};
}
inline SearchSets SetsOf(const mapwrite::NameIndexWriter& n) { return {n.CategorySet(), n.CommonPartSet(), n.OwnPartSet()}; }

}  // namespace ostrel::testing
