// The recent site descriptions: "sitedesc.dat" read and written, and the
// promotion of a description to the front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gis/survey/site_descriptions.h"
#include "tests/gis/survey/survey_files.h"

namespace ostrel {
namespace {

// Tests a list kept in the module's own state and read from the file once, so a file changed after
// the first load stays unseen until ResetSiteDescriptions. This helper loads the list and copies
// it out through the accessors. It can be called after each promotion because a repeated load
// leaves the promoted order alone.
std::vector<std::string> Descriptions() {
  LoadSiteDescriptions();
  std::vector<std::string> texts;
  for (int i = 0; i < CountSiteDescriptions(); ++i) texts.emplace_back(GetSiteDescription(i));
  return texts;
}

class SiteDescriptionTest : public ::testing::Test, protected testing::SurveyFiles {
 protected:
  // Writes one CRLF-ended line per text, but leaves a list already in memory as it is.
  void Fill(const std::vector<std::string>& texts) {
    std::string file;
    for (const std::string& text : texts) file += text + "\r\n";
    WriteInternal("sitedesc.dat", file);
  }
};

TEST_F(SiteDescriptionTest, ReadsLinesCutToTheirField) {
  struct Case {
    std::string file;
    std::vector<std::string> texts;
  };
  // CR or LF alone ends a line, blank lines give no entry, and the last line needs no ending. Of
  // the 25 digits the first 21 fill one entry, the 22nd ('1') is dropped, and "234" becomes an
  // entry of its own.
  const Case cases[] = {
      {"north corner\r\nbridge\r\n", {"north corner", "bridge"}},
      {"0123456789012345678901234\r\nnext\r\n", {"012345678901234567890", "234", "next"}},
      {"a\nb\rc\r\n\r\n\nd", {"a", "b", "c", "d"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    WriteInternal("sitedesc.dat", c.file);
    ResetSiteDescriptions();
    EXPECT_EQ(Descriptions(), c.texts) << c.file;
  }
}

TEST_F(SiteDescriptionTest, ReadsAtMost100LinesAndAMissingFileOnce) {
  EXPECT_TRUE(Descriptions().empty());
  std::vector<std::string> many;
  for (int i = 0; i < 130; ++i) many.push_back("site " + std::to_string(i));
  Fill(many);
  EXPECT_TRUE(Descriptions().empty()) << "the missing file is not read again";
  ResetSiteDescriptions();
  const std::vector<std::string> read = Descriptions();
  ASSERT_EQ(read.size(), 100u);
  EXPECT_EQ(read.back(), "site 99");
}

TEST_F(SiteDescriptionTest, PromoteMovesTheTextToTheFront) {
  Fill({"a", "b", "c", "d"});
  // Nothing has loaded the list yet, so the promotion has to read the file first. "c" moves
  // instead of being added twice, which keeps the count at four.
  PromoteSiteDescription("c");
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"c", "a", "b", "d"}));
  PromoteSiteDescription("new");
  EXPECT_EQ(Descriptions(), (std::vector<std::string>{"new", "c", "a", "b", "d"}));
  PromoteSiteDescription("");
  EXPECT_EQ(Descriptions().size(), 5u) << "an empty text is ignored";
  PromoteSiteDescription("a text longer than twenty-one");
  EXPECT_EQ(Descriptions().front(), "a text longer than tw");
}

TEST_F(SiteDescriptionTest, PromoteIntoAFullListDropsTheOldest) {
  std::vector<std::string> full;
  for (int i = 0; i < kSiteDescriptions; ++i) full.push_back("d" + std::to_string(i));
  Fill(full);
  // With d0 to d99 in the list, the new text takes index 0, the others move down by one and d99
  // falls off the end.
  PromoteSiteDescription("fresh");
  const std::vector<std::string> texts = Descriptions();
  ASSERT_EQ(texts.size(), 100u);
  EXPECT_EQ(texts[0], "fresh");
  EXPECT_EQ(texts[1], "d0");
  EXPECT_EQ(texts[99], "d98");
}

TEST_F(SiteDescriptionTest, PromoteAndSaveBeforeTheListWasReadKeepTheFile) {
  Fill({"a", "b"});
  PromoteSiteDescription("c");
  ASSERT_EQ(SaveSiteDescriptions(), kStorageOk);
  EXPECT_EQ(ReadInternal("sitedesc.dat"), "c\r\na\r\nb\r\n");
  // The temporary name must not remain after a successful save.
  EXPECT_FALSE(InternalExists("sitedesc.tmp"));
}

}  // namespace
}  // namespace ostrel
