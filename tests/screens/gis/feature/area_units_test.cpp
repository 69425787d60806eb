// The area units of feature measurements against their exact definitions,
// computed with Python's fractions: each factor agrees with the exact one
// to 15 significant digits, and values outside the table take square
// metres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "screens/gis/feature/area_unit_table.h"
#include "tests/build_paths.h"

namespace ostrel {
namespace {

// Runs a Python script through a pipe and holds each row of the area unit table to the factor the
// script prints for it; a second test covers the names and the row that the setting selects. The
// script's output is read to its end into one string, then parsed as pairs of row number and
// factor. A pipe that cannot be opened gives an empty string, which fails the closing row count
// instead of passing with nothing compared.
std::string RunCheck() {
  const std::string command = std::string(OSTREL_PYTHON) + " " + OSTREL_TESTS_DIR + "/screens/gis/area_units_check.py";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (!pipe) return out;
  char chunk[256];
  while (size_t n = fread(chunk, 1, sizeof chunk, pipe.get())) out.append(chunk, n);
  return out;
}

TEST(AreaUnitTableTest, FactorsAgreeWithTheExactDefinitions) {
  std::istringstream lines(RunCheck());
  int row = 0;
  double exact = 0.0;
  int rows = 0;
  while (lines >> row >> exact) {
    ASSERT_GE(row, 0);
    ASSERT_LT(row, kAreaUnitRows);
    const double factor = AreaUnitTable[row].factor;
    EXPECT_LE(std::fabs(factor - exact), 1e-15 * exact) << row;
    ++rows;
  }
  EXPECT_EQ(rows, kAreaUnitRows);
}

TEST(AreaUnitTableTest, NamesAndTheRowOfTheSetting) {
  const char* names[kAreaUnitRows] = {"sq. meters", "hectares",     "sq. kilometers", "sq. feet",       "sq. survey feet",
                                      "acres",      "survey acres", "sq. miles",      "sq. naut. miles"};
  for (int i = 0; i < kAreaUnitRows; ++i) EXPECT_STREQ(GetUiMessage(AreaUnitTable[i].nameMessage), names[i]) << i;
  for (int32_t outside : {-1, 9, 1000}) EXPECT_EQ(&AreaUnitRowAt(outside), &AreaUnitTable[0]) << outside;
  ResetSettingsToFactory();
  EXPECT_EQ(&CurrentAreaUnit(), &AreaUnitTable[1]) << "factory AreaUnit 1: hectares";
  WriteSetting(setting::AreaUnit, int32_t{5});
  // AreaUnits is a different setting with a similar name: with 3 here and 5 in AreaUnit, the row
  // returned tells which one is read.
  WriteSetting(setting::AreaUnits, int32_t{3});
  EXPECT_EQ(&CurrentAreaUnit(), &AreaUnitTable[5]) << "the measurements follow AreaUnit";
  ResetSettingsToFactory();
}

}  // namespace
}  // namespace ostrel
