// The name search of a plain table checked against an independent Python
// reference (seek_reference.py): random names with letters of code page 1252
// in both cases, digits, blanks and hidden tails, sought by themselves, by
// prefixes and by texts that fall between them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/build_paths.h"
#include "tests/mapdb/search/attribute_db_fixture.h"
#include "tests/support/test_root.h"

namespace ostrel {
namespace {

using mapwrite::AttributeDbWriter;

// The test stores random names in a plain table, hands the same names and a list of queries to the
// script, and compares the status and record it expects with what the table's LetterIndex gives.
// Names and queries travel as hex, one to a line, and the answers come back in the order of the
// queries. The seed is fixed, so a mismatch shows up again on the next run.
constexpr int kNames = 1500;
constexpr int kQueries = 1500;

std::string Hex(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  // As plain char, a byte such as 0xE4 could be negative and c >> 4 would index before kDigits.
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  // The empty query is written as "-", so its line is not blank.
  return out.empty() ? "-" : out;
}

std::string RandomName(std::mt19937& random, size_t maxLength) {
  static const std::string kChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-'"
      "\x8A\x8C\x8E\x9A\x9C\x9E\x9F\xC0\xC4\xC9\xD6\xDC\xDF\xE0\xE4\xE9\xF6\xF7\xFC\xFF";
  std::string name;
  const size_t length = 1 + random() % maxLength;
  for (size_t i = 0; i < length; ++i) name.push_back(kChars[random() % kChars.size()]);
  // The tail comes on top of maxLength: with 50, a name can reach 55 bytes.
  if (random() % 10 == 0) name += "\x01tail";
  return name;
}

class SeekReference : public testing::AttributeDbFixture {};

TEST_F(SeekReference, SeeksAgreeWithThePythonReference) {
  std::mt19937 random(2024);
  AttributeDbWriter w("seek");
  auto& table = w.AddPlainTable({});
  std::vector<std::string> names;
  for (int n = 0; n < kNames; ++n) {
    // Short names share their first letters, long ones run past 41.
    names.push_back(RandomName(random, n % 3 == 0 ? 50 : 4));
    table.AddRecord(names.back(), n + 1, 1, 0);
  }
  AddDatabase(w);
  ASSERT_TRUE(Build());
  std::vector<std::string> queries;
  for (int q = 0; q < kQueries; ++q) {
    const std::string& name = names[random() % names.size()];
    switch (q % 4) {
      case 0: queries.push_back(name.substr(0, name.find('\x01'))); break;
      // Cut from the whole name, so the prefix may reach into the hidden tail; it has at least one
      // character.
      case 1: queries.push_back(name.substr(0, 1 + random() % name.size())); break;
      case 2: queries.push_back(RandomName(random, 6)); break;
      default: {
        std::string lower = name.substr(0, name.find('\x01'));
        for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
        // Seventy z make the query longer than any stored name.
        queries.push_back(lower + (random() % 2 ? "" : std::string(70, 'z')));
      }
    }
  }
  queries.push_back("");

  testing::TestRoot root;
  const std::filesystem::path folder = root.Path();
  {
    // The block ends before the script starts, which closes both files and writes out what is
    // still buffered.
    std::ofstream out(folder / "names.txt");
    for (const std::string& n : names) out << Hex(n) << "\n";
    std::ofstream q(folder / "queries.txt");
    for (const std::string& text : queries) q << Hex(text) << "\n";
  }
  const std::filesystem::path script = std::filesystem::path(OSTREL_SOURCE_DIR) / "tests/mapdb/search/seek_reference.py";
  ASSERT_EQ(std::system((std::string(OSTREL_PYTHON) + " '" + script.string() + "' '" + folder.string() + "'").c_str()), 0);
  std::ifstream expected(folder / "expected.txt");
  LetterIndex& index = *Table(0).Run;
  int mismatches = 0;
  for (const std::string& text : queries) {
    int wantStatus = 0;
    uint32_t wantRecord = 0;
    // Fails as well when the script gave fewer answers than there are queries.
    ASSERT_TRUE(expected >> wantStatus >> wantRecord);
    int status = 0;
    ASSERT_TRUE(index.SeekName(text, status)) << Hex(text);
    if (status != wantStatus || index.Current() != wantRecord) {
      ADD_FAILURE() << Hex(text) << ": " << status << " on " << index.Current() << ", the reference " << wantStatus
                    << " on " << wantRecord;
      // Stops at the eleventh mismatch, so that one broken rule does not flood the log.
      if (++mismatches > 10) break;
    }
  }
}

}  // namespace
}  // namespace ostrel
