// A small attribute database with every kind of table, for the fuzz target
// and the fuzz-style tests: a POI table (two ranges, categories with name
// parts, hidden tails, a name across text records), a street table with
// zip and house-number fields, a simple address table with link records,
// the zip and marine positions, and a help table.
#pragma once
#include <string>

#include "desktop/mapwrite/attribute_db_writer.h"

namespace ostrel::testing {

// Adds the sample's positions to an empty writer and finishes it.
void WriteSampleSearchDatabase(mapwrite::AttributeDbWriter& w);

// The sample's keys as "KEY=value" lines (POI_INDEX, HELP_INDEX, ZIP_TABLE,
// MARINE_TABLE, EXTENDED_ADDR_INFO, INFO), and "WORDS=t" for each table
// whose name table has street words.
std::string SampleSearchKeys(const mapwrite::AttributeDbWriter& w);

}  // namespace ostrel::testing
