// What the map set publishes for other threads and screens: the map groups
// in the PC link's MPH reply and the notice lines, published once the set
// is open and withdrawn before it closes. A PC asks MPH in a loop while the
// map set is reloaded over and over: every reply is whole, either the reply
// without a map set or one naming the set's groups.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "mapview/view/map_set_links.h"
#include "mapdb/containers/container_files.h"
#include "mapview/screen/map_set_open.h"
#include "mapview/view/map_set.h"
#include "tests/comm/pc_link_fixture.h"
#include "tests/support/container_mount.h"
#include "tests/support/view_map_set.h"

namespace ostrel {
namespace {

constexpr char kNoMapSet[] = "$PZTLMPH,,,,,,,,";
constexpr int kRequests = 60;

class MapSetLinksTest : public testing::PcLinkTest {
 protected:
  void SetUp() override {
    PcLinkTest::SetUp();
    ASSERT_TRUE(testing::MountContainerBytes(root_, "t.vkx", testing::ViewMapSet().Bytes(false)));
  }
  void TearDown() override {
    DestroyMapSet();
    CloseMapContainers();
    PcLinkTest::TearDown();
  }
  std::string AskMph() {
    peer_.SendSentence("PZTLCMD,MPH");
    std::optional<std::string> line = peer_.ReadLine();
    return line ? *line : "(none)";
  }
  // The groups of the view set in a reply: the detail map's name and
  // version fields.
  static bool NamesTheSet(const std::string& reply) { return reply.find(",ADD_MAP#1,2.5,") != std::string::npos; }
};

TEST_F(MapSetLinksTest, PublishedWhileOpenWithdrawnOnClose) {
  EXPECT_EQ(AskMph().substr(0, sizeof kNoMapSet - 1), kNoMapSet);
  EXPECT_TRUE(MapNoticeLines().empty());
  ASSERT_EQ(CreateMapSet("lay_info.ini"), 1);
  EXPECT_TRUE(NamesTheSet(AskMph()));
  EXPECT_EQ(MapNoticeLines(), (std::vector<std::string>{"(c) Ostrel test maps", "Detail survey"}));
  CurrentMapSet()->Close();
  EXPECT_EQ(AskMph().substr(0, sizeof kNoMapSet - 1), kNoMapSet);
  EXPECT_TRUE(MapNoticeLines().empty());
  // A set that failed to open publishes nothing.
  EXPECT_EQ(CreateMapSet("missing.ini"), 0);
  EXPECT_EQ(AskMph().substr(0, sizeof kNoMapSet - 1), kNoMapSet);
}

TEST_F(MapSetLinksTest, ReloadingWhileAPcAsksInALoop) {
  std::atomic<int> answered{0};
  std::vector<std::string> replies;
  std::thread pc([&] {
    for (int i = 0; i < kRequests; ++i) {
      replies.push_back(AskMph());
      answered.fetch_add(1);
    }
  });
  // Reload (and between reloads, close) until the PC has its answers.
  int reloads = 0;
  while (answered.load() < kRequests) {
    EXPECT_EQ(CreateMapSet("lay_info.ini"), 1);
    if (++reloads % 3 == 0) DestroyMapSet();
  }
  pc.join();
  EXPECT_GT(reloads, 0);
  ASSERT_EQ(replies.size(), size_t(kRequests));
  for (const std::string& reply : replies) {
    const bool none = reply.rfind(kNoMapSet, 0) == 0;
    EXPECT_TRUE(none || NamesTheSet(reply)) << reply;
    EXPECT_TRUE(testing::HasStandardChecksum(reply)) << reply;
  }
}

}  // namespace
}  // namespace ostrel
