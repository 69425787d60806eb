// The wizard's page state and the places of its controls.
#include <gtest/gtest.h>

#include <vector>

#include "installer/core/setup_pages.h"
#include "tests/installer/installer_fakes.h"

namespace ostrel::installer {
namespace {

using testing::MemoryResources;

// An empty text is a resource holding just its terminator; a missing one is no resource at all.
// AdvancePage must tell the two apart.
enum class Text { kEmpty, kMissing, kPresent };

// For kMissing neither branch runs, and the id stays absent from the resources.
void PutPageText(MemoryResources& resources, int id, Text text) {
  if (text == Text::kEmpty) resources.PutText(kPageTextType, id, "");
  if (text == Text::kPresent) resources.PutText(kPageTextType, id, "Read me first.");
}

// The states the window passes from the welcome page to the finished one.
std::vector<int> PagesFromWelcome(const MemoryResources& resources) {
  std::vector<int> pages{kWelcomePage};
  // The bound of 10 ends the loop should AdvancePage never reach the finished page; the list then
  // differs from the expected one instead of hanging the test.
  while (pages.back() != kFinishedPage && pages.size() < 10) {
    pages.push_back(AdvancePage(pages.back(), resources));
  }
  return pages;
}

// The expected lists hold page numbers: 1 welcome, 2 read-me, 3 licence, 4 finished. With an empty
// read-me and a filled licence the path is 1, 3, 4; with both missing, both pages are still shown.
TEST(SetupPagesTest, EmptyTextsArePassedOverMissingAndFilledOnesAreNot) {
  struct Case {
    Text read_me;
    Text licence;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {Text::kEmpty, Text::kEmpty, {1, 4}},
      {Text::kMissing, Text::kMissing, {1, 2, 3, 4}},
      {Text::kPresent, Text::kEmpty, {1, 2, 4}},
      {Text::kEmpty, Text::kPresent, {1, 3, 4}},
      {Text::kPresent, Text::kPresent, {1, 2, 3, 4}},
      {Text::kMissing, Text::kEmpty, {1, 2, 4}},
  };
  for (const Case& c : cases) {
    // The trace prints the enum's numbers: 0 empty, 1 missing, 2 present.
    SCOPED_TRACE(::testing::Message() << int(c.read_me) << "/" << int(c.licence));
    MemoryResources resources;
    PutPageText(resources, kReadMeTextId, c.read_me);
    PutPageText(resources, kLicenceTextId, c.licence);
    EXPECT_EQ(PagesFromWelcome(resources), c.pages);
  }
}

TEST(SetupPagesTest, FinishedStateStays) {
  MemoryResources resources;
  // With no resources at all, the finished page must still lead to itself.
  EXPECT_EQ(AdvancePage(kFinishedPage, resources), kFinishedPage);
}

bool Same(const ControlPlace& place, int x, int y, int width, int height) {
  return place.x == x && place.y == y && place.width == width && place.height == height;
}

TEST(SetupPagesTest, ButtonsStandInOneRowAboveTheBottom) {
  for (int page : {kWelcomePage, kReadMePage, kLicencePage}) {
    PageLayout layout = LayoutPage(page, kClientWidth, kClientHeight);
    // Next ends at 322 + 74 = 396, nine short of Cancel at 405, while Back ends at 248 + 74 = 322,
    // right where Next begins.
    EXPECT_TRUE(Same(layout.cancel, 405, 327, 74, 23)) << page;
    EXPECT_TRUE(Same(layout.next, 322, 327, 74, 23)) << page;
    EXPECT_TRUE(Same(layout.back, 248, 327, 74, 23)) << page;
  }
}

TEST(SetupPagesTest, WelcomeHidesTheTextAndBack) {
  PageLayout layout = LayoutPage(kWelcomePage, kClientWidth, kClientHeight);
  // The box is hidden by its place: its right and bottom edges lie at or before 0, outside the
  // client area.
  EXPECT_LE(layout.text_box.x + layout.text_box.width, 0);
  EXPECT_LE(layout.text_box.y + layout.text_box.height, 0);
  EXPECT_FALSE(layout.text_id);
  EXPECT_FALSE(layout.back_shown);
  EXPECT_STREQ(layout.next_label, L"Next >");
  EXPECT_STREQ(layout.cancel_label, L"Cancel");
}

TEST(SetupPagesTest, TextPagesShowTheirTextWithTheirAnswers) {
  PageLayout read_me = LayoutPage(kReadMePage, kClientWidth, kClientHeight);
  // The box ends at 72 + 215 = 287, 40 above the buttons at 327, and the licence page must use the
  // same place.
  EXPECT_TRUE(Same(read_me.text_box, 178, 72, 303, 215));
  EXPECT_EQ(read_me.text_id, kReadMeTextId);
  EXPECT_TRUE(read_me.back_shown);
  EXPECT_STREQ(read_me.next_label, L"Next >");
  EXPECT_STREQ(read_me.cancel_label, L"Cancel");

  PageLayout licence = LayoutPage(kLicencePage, kClientWidth, kClientHeight);
  EXPECT_TRUE(Same(licence.text_box, 178, 72, 303, 215));
  EXPECT_EQ(licence.text_id, kLicenceTextId);
  EXPECT_TRUE(licence.back_shown);
  // The licence page turns the same two buttons into an answer, so only their labels differ from
  // the read-me page.
  EXPECT_STREQ(licence.next_label, L"Yes");
  EXPECT_STREQ(licence.cancel_label, L"No");
}

}  // namespace
}  // namespace ostrel::installer
