// Street names into the composite form and the word lists made from the
// extract's names.
#include "desktop/osm/street_names.h"

#include <gtest/gtest.h>

namespace ostrel::desktop {
namespace street_names_test {

TEST(StreetNames, TheListsHoldOnlyTheWordsTheNamesUse) {
  const StreetWordLists lists =
      MakeStreetWordLists({"N Main St", "Oak Ave", "Mill Road E", "Elm", "Ln", "SW Harbor Blvd", "w. Park Ln"});
  EXPECT_EQ(lists.types, (std::vector<std::string>{"St", "Ave", "Road", "Ln", "Blvd"}));
  EXPECT_EQ(lists.prefixes, (std::vector<std::string>{"N", "W", "SW"}));
  EXPECT_EQ(lists.suffixes, (std::vector<std::string>{"E"}));
}

TEST(StreetNames, SplitsAsTheProgramSplitsAnEnteredName) {
  StreetWordLists lists;
  lists.types = {"St", "Ave", "Rd"};
  lists.prefixes = {"N", "S", "NE"};
  lists.suffixes = {"E", "W"};
  struct Case {
    const char* name;
    StreetName parts;
  };
  const Case cases[] = {
      {"N Main St E", {"Main", "St", "N", "E"}},
      {"n main st e", {"main", "St", "N", "E"}},  // the lists' spellings
      {"NE Harbor Rd", {"Harbor", "Rd", "NE", ""}},
      {"N. Oak Ave", {"Oak", "Ave", "N", ""}},
      {"N  Oak Ave", {"N  Oak", "Ave", "", ""}},  // two blanks: no prefix
      {"St", {"St", "", "", ""}},                 // a lone word stays the base
      {"N St", {"St", "", "N", ""}},
      {"Mill", {"Mill", "", "", ""}},
      {"Nord Street", {"Nord Street", "", "", ""}},
      {"  Elm St  ", {"Elm", "St", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitStreetName(c.name, lists), c.parts);
  }
  const StreetName name = SplitStreetName("N Main St E", lists);
  EXPECT_EQ(name.Composite(), "Main\x09St\x10N\x11" "E");
  EXPECT_EQ(name.Display(), "N Main St E");
}

}  // namespace street_names_test
}  // namespace ostrel::desktop
