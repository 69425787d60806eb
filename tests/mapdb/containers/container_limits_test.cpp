// The container writer's limits: at each edge the container is written and
// the program's reader finds the subfile; one past, the checked form
// refuses and says why.
#include <gtest/gtest.h>

#include <string>

#include "tests/mapdb/container_fixture.h"

namespace ostrel::container_limits_test {
namespace {

using ostrel::mapwrite::ContainerWriter;

struct Edge {
  const char* limit;
  int subfiles;          // "f<i>.dat" subfiles before the named one
  const char* atEdge;    // the named subfile at the limit
  const char* pastEdge;  // and one past it
};

class ContainerLimits : public ContainerFixture {};

TEST_F(ContainerLimits, EachLimitIsWrittenAtItsEdgeAndRefusedOnePast) {
  const Edge edges[] = {
      {"subfiles", 298, "last.dat", nullptr},
      {"name length", 0, "abcdefgh.ext", "abcdefghi.ext"},
      {"extension length", 0, "name.ext", "name.exte"},
      {"one dot", 1, "lay_info.ini", "lay.info.ini"},
  };
  for (const Edge& edge : edges) {
    SCOPED_TRACE(edge.limit);
    auto writer = [&](const char* name, int extra) {
      mapwrite::ContainerWriter w;
      for (int i = 0; i < edge.subfiles + extra; ++i) w.Add("f" + std::to_string(i) + ".dat", std::to_string(i));
      w.Add(name, "the named subfile");
      return w;
    };
    const mapwrite::Checked<std::string> written = writer(edge.atEdge, 0).Write();
    ASSERT_TRUE(written.Ok()) << written.Error();
    CloseMapContainers();
    ASSERT_TRUE(AttachBytes(0, written.Value()));
    SubfileHandle handle = OpenContainerSubfile(edge.atEdge, kSubfileReadMode);
    ASSERT_FALSE(SubfileHandleFailed(handle));
    std::string bytes(40, '\0');
    bytes.resize(size_t(std::max<int64_t>(ReadContainerSubfile(handle, bytes.data(), bytes.size()), 0)));
    EXPECT_EQ(bytes, "the named subfile");
    CloseContainerSubfile(handle);
    // One past: a subfile more, or the longer name.
    const mapwrite::Checked<std::string> past = edge.pastEdge ? writer(edge.pastEdge, 0).Write() : writer(edge.atEdge, 1).Write();
    EXPECT_FALSE(past.Ok());
    EXPECT_NE(past.Error().find("ContainerWriter"), std::string::npos) << past.Error();
  }
}

TEST(ContainerWriterLimits, TwoSubfilesOfOneNameOrNoneAreRefused) {
  EXPECT_FALSE(mapwrite::ContainerWriter().Add("A.DAT", "1").Add("a.dat", "2").Write().Ok());
  EXPECT_FALSE(mapwrite::ContainerWriter().Write().Ok());
  EXPECT_FALSE(mapwrite::ContainerWriter().Add("a.dat", "1").SetUsed(2).Write().Ok());
  EXPECT_TRUE(mapwrite::ContainerWriter().Add("a.dat", "1").Add("b.dat", "2").Write().Ok());
}

}  // namespace
}  // namespace ostrel::container_limits_test
