// The named text numbers (frame/texts/text_ids.h) against the English text
// file: each name's number has the English text quoted beside it, and the
// name is built from that text's words.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "frame/texts/text_sources.h"

namespace ostrel {
namespace {

struct Id {
  std::string name;
  int number;
  std::string quoted;  // the comment's text, "..." kept
  int line;
};

std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The English texts as written in the file (escapes kept), by number.
std::vector<std::string> EnglishTexts() {
  std::vector<std::string> texts;
  for (const std::string& line : ReadLines(std::string(OSTREL_TEXT_SOURCE_DIR) + "/en.txt")) {
    if (texts.empty() && line.starts_with("#")) continue;
    size_t tab = line.find('\t');
    texts.push_back(tab == std::string::npos ? std::string() : line.substr(tab + 1));
  }
  return texts;
}

// Every line of the header inside the namespace is one name, up to the runs
// of texts read by position (their own lines and comments, after the
// names); anything else there fails.
std::vector<Id> ReadIds() {
  static const std::regex kLine(R"re(inline constexpr TextId (k[A-Za-z0-9]+)\{(\d+)\};  // "(.*)")re");
  std::vector<Id> ids;
  bool inside = false;
  std::vector<std::string> lines = ReadLines(std::string(OSTREL_TEXT_SOURCE_DIR) + "/text_ids.h");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line == "namespace ostrel::text {") {
      inside = true;
    } else if (line.starts_with("}  // namespace")) {
      inside = false;
    } else if (line.starts_with("// Runs of texts")) {
      inside = false;
    } else if (inside && !line.empty()) {
      std::smatch m;
      if (!std::regex_match(line, m, kLine)) {
        ADD_FAILURE() << "line " << i + 1 << " is not a named text number: " << line;
        continue;
      }
      ids.push_back({m[1], std::stoi(m[2]), m[3], int(i + 1)});
    }
  }
  return ids;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The words of a name after its k: "kDgpsAveraging" gives dgps, averaging;
// digits start a word of their own ("k2dFixContinue": 2d, fix, continue).
std::vector<std::string> NameWords(const std::string& name) {
  std::vector<std::string> words;
  for (size_t i = 1; i < name.size(); ++i) {
    char c = name[i];
    bool starts = std::isupper(static_cast<unsigned char>(c)) ||
                  (std::isdigit(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(name[i - 1])));
    if (starts || words.empty()) words.emplace_back();
    words.back() += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return words;
}

// A word of a name comes from the text when the text's letters and digits
// hold it, or when one of the text's words abbreviates it (same first
// letter, its letters in order: "Avg." for averaging, "Rte" for route).
bool FromText(const std::string& word, const std::string& text) {
  std::string joined;
  std::vector<std::string> textWords(1);
  for (char c : Lower(text)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      joined += c;
      textWords.back() += c;
    } else if (!textWords.back().empty()) {
      textWords.emplace_back();
    }
  }
  if (joined.find(word) != std::string::npos) return true;
  for (const std::string& t : textWords) {
    if (t.empty() || t[0] != word[0]) continue;
    size_t at = 0;
    for (char c : word) {
      if (at < t.size() && t[at] == c) ++at;
    }
    if (at == t.size()) return true;
  }
  return false;
}

const std::set<std::string> kTrailing = {"caps", "short", "label", "indented", "arrow", "format", "padded", "prompt"};
const std::set<std::string> kLeading = {"grid", "nearest", "alarm", "job",   "waypoint",
                                        "memory", "menu",  "track", "units", "field"};

TEST(TextIds, EveryNameHasItsEnglishText) {
  std::vector<std::string> english = EnglishTexts();
  ASSERT_EQ(english.size(), size_t(kUiMessageCount));
  std::vector<Id> ids = ReadIds();
  ASSERT_GT(ids.size(), 300u);
  std::set<std::string> names;
  int previous = -1;
  for (const Id& id : ids) {
    SCOPED_TRACE("text_ids.h line " + std::to_string(id.line) + ": " + id.name);
    EXPECT_TRUE(names.insert(id.name).second) << "the name stands twice";
    EXPECT_GT(id.number, previous) << "the numbers go up, each once";
    previous = id.number;
    ASSERT_LT(id.number, kUiMessageCount);
    const std::string& text = english[size_t(id.number)];
    EXPECT_FALSE(text.empty()) << "the number has no English text";
    if (id.quoted.ends_with("...") && id.quoted.size() > 23 && id.quoted != text) {
      std::string start = id.quoted.substr(0, id.quoted.size() - 3);
      EXPECT_TRUE(text.starts_with(start)) << "quoted \"" << id.quoted << "\", the text is \"" << text << "\"";
    } else {
      EXPECT_EQ(id.quoted, text);
    }
  }
}

TEST(TextIds, NamesAreBuiltFromTheEnglishWords) {
  std::vector<std::string> english = EnglishTexts();
  for (const Id& id : ReadIds()) {
    if (id.number >= int(english.size())) continue;  // the test above fails
    const std::string& text = english[size_t(id.number)];
    bool hasWord = false;
    for (char c : text) hasWord = hasWord || std::isalnum(static_cast<unsigned char>(c));
    if (!hasWord) continue;  // punctuation alone ("."): any name
    std::vector<std::string> words = NameWords(id.name);
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (FromText(word, text)) continue;
      bool qualifier = (i + 1 == words.size() && words.size() > 1 && kTrailing.contains(word)) ||
                       (i == 0 && words.size() > 1 && kLeading.contains(word));
      EXPECT_TRUE(qualifier) << id.name << ": \"" << word << "\" is not in \"" << text << "\"";
    }
  }
}

// The rule above refuses a name from other words and takes abbreviations.
TEST(TextIds, NameRuleTakesAbbreviationsAndRefusesOtherWords) {
  EXPECT_TRUE(FromText("averaging", "DGPS Avg."));
  EXPECT_TRUE(FromText("route", "Save to Rte"));
  EXPECT_TRUE(FromText("satellites", "# Sats"));
  EXPECT_TRUE(FromText("2d", "This is a$2D FIX!"));
  EXPECT_FALSE(FromText("warning", "Error"));
  EXPECT_FALSE(FromText("disclaimer", "All data is provided for reference only."));
  EXPECT_EQ(NameWords("k2dFixContinue"), (std::vector<std::string>{"2d", "fix", "continue"}));
}

// The header compiles into the program's numbers.
static_assert(text::kWarning.Number() == 11 && text::kYes.Number() == 27 && text::kNo.Number() == 28);

}  // namespace
}  // namespace ostrel
