// A --help's text wrapped to the terminal's 80 columns: prose filled with a
// hanging indent, tables and lists kept as rows, bracketed groups kept whole
// where they fit, and no word ever cut (a word longer than the line stands
// alone).
#include "platform/host/column_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace ostrel::host {
namespace column_text_test {

// Checks the text wrapper in two ways: exact output for a table of layouts, and rules that must
// hold whatever the layout. For the rules, the output is split into words, which must equal the
// words put in, and into lines, which must fit the width. Splitting at whitespace hides line
// breaks and padding, so the word comparison fails only when a word is cut, lost, added or moved.
// The second test applies the same rules over a range of widths, without fixing the exact text.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A final newline ends the last line and does not add an empty one, while empty lines in between
// are kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The path has 17 + 70 + 20 = 107 characters and no space, so it cannot fit into 80 columns at any
// indent.
const std::string kLongPath = "/media/user/card/" + std::string(70, 'x') + "/DaVadero/MEMORY.DAT";

// The indent is the column where the text starts, on the lead's line as well as on wrapped ones:
// "Reads:" takes 6 columns, so an indent of 8 leaves two spaces after it.
struct Case {
  const char* name;
  std::string lead;
  std::string text;
  size_t indent;
  std::string expected;
};

TEST(ColumnTextTest, WrapsToTheColumnsWithAHangingIndent) {
  const std::string prose =
      "a job file as the device writes it (it is not changed), opened once and read with the program's own job "
      "loader.";
  // Some rows sit right on the limit. In the one with characters of several bytes, 76 letters, a
  // space and three characters make exactly 80 columns; counted in bytes it would be 82, and the
  // accented word would wrap too early.
  const Case cases[] = {
      {"short text stays on the lead's line", "Reads:", "IN, a thing.", 8, "Reads:  IN, a thing.\n"},
      {"prose filled, wrapped under the indent", "Reads:", prose, 8,
       "Reads:  a job file as the device writes it (it is not changed), opened once and\n"
       "        read with the program's own job loader.\n"},
      {"lines of prose joined before filling", "Reads:",
       "a job file as the device writes it (it is not\nchanged), opened once\nand read with the program's own "
       "job loader.",
       8,
       "Reads:  a job file as the device writes it (it is not changed), opened once and\n"
       "        read with the program's own job loader.\n"},
      {"a lead past the indent takes a line of its own", "  --check-texts FILE", "write the screens", 17,
       "  --check-texts FILE\n                 write the screens\n"},
      {"a table's row wraps under its second column", "",
       "  GPKG (.gpkg)  one GeoPackage file, with every layer of the job in it, each feature with its time and "
       "quality",
       0,
       "  GPKG (.gpkg)  one GeoPackage file, with every layer of the job in it, each\n"
       "                feature with its time and quality\n"},
      {"rows stay apart, the rest of a cell joins its row", "",
       "Formats:\nGPKG.gpkg  one file\n  KML  another, whose text goes\n       on here\nThen prose again.", 0,
       "Formats:\nGPKG.gpkg  one file\n  KML  another, whose text goes on here\nThen prose again.\n"},
      {"a list item wraps under its text", "",
       "- the first item of a list, long enough to need a second line of the terminal's width\n- the second", 0,
       "- the first item of a list, long enough to need a second line of the terminal's\n"
       "  width\n- the second\n"},
      {"an empty line stays", "", "one\n\ntwo", 0, "one\n\ntwo\n"},
      {"a bracketed group moves whole", "usage: job_export",
       "JOB.QVJ OUT [--format GPKG|GeoJSON|\"ESRI Shapefile\"|CSV|KML] [--partial] [--layers NAMES]", 18,
       "usage: job_export JOB.QVJ OUT [--format GPKG|GeoJSON|\"ESRI Shapefile\"|CSV|KML]\n"
       "                  [--partial] [--layers NAMES]\n"},
      {"a path longer than the line stands alone, whole", "Writes:", "to " + kLongPath + " whole", 8,
       "Writes: to\n        " + kLongPath + "\n        whole\n"},
      {"a character of several bytes takes one column", "",
       std::string(76, 'a') + " \xC3\xA9t\xC3\xA9 b", 0, std::string(76, 'a') + " \xC3\xA9t\xC3\xA9\nb\n"},
      {"nothing to say", "Reads:", "", 8, "Reads:\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = ColumnText(c.lead, c.text, c.indent);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(Words(out), Words(c.lead + " " + c.text)) << "a word cut, lost or added";
    for (const std::string& line : Lines(out)) {
      if (line.find(kLongPath) == std::string::npos) {
        EXPECT_LE(WidestLine(line), kTerminalColumns) << line;
      }
    }
  }
}

// Any width: every line keeps to it unless one word alone is wider, and
// no word is cut.
TEST(ColumnTextTest, EveryWidthKeepsItsColumnsAndItsWords) {
  // With an indent of 10 and short words, even the narrowest width of 30 has room for each word,
  // so no line is excused here.
  const std::string text =
      "usage [--a VALUE] \"two words\" then a rather long sentence of plain prose, "
      "\n  a row  with a second column that goes on and on past the end\n- an item, also long enough to wrap "
      "somewhere";
  // Steps of 7 from 30 end exactly on 100, which makes 11 widths.
  for (size_t columns = 30; columns <= 100; columns += 7) {
    SCOPED_TRACE(columns);
    const std::string out = ColumnText("  --lead", text, 10, columns);
    EXPECT_EQ(Words(out), Words("--lead " + text));
    for (const std::string& line : Lines(out)) EXPECT_LE(WidestLine(line), columns) << line;
  }
}

TEST(ColumnTextTest, WidestLineCountsCharacters) {
  EXPECT_EQ(WidestLine(""), 0u);
  // The result is the longest line, not the total, and the newlines do not count.
  EXPECT_EQ(WidestLine("ab\nabcd\n"), 4u);
  EXPECT_EQ(WidestLine("\xC3\xA9\xC3\xA9\xC3\xA9"), 3u);
}

}  // namespace column_text_test
}  // namespace ostrel::host
