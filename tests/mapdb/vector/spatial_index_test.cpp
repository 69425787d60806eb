// The spatial index: node numbering, the walk's order and coverage, its
// inside flags, and the second window of a layer query.
#include "mapdb/vector/spatial_index.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "mapdb/vector/record_block.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel {
namespace {

// Owns one index for the length of a test. Walk starts a new walk and drains it, so the same Index
// can serve many windows in turn.
struct Index {
  explicit Index(CellRect e, uint16_t depth) : index(CreateSpatialIndex(e.minX, e.minY, e.maxX, e.maxY, depth)) {}
  ~Index() { DestroySpatialIndex(index); }
  std::vector<uint32_t> Walk(const CellRect& w, std::vector<uint16_t>* inside = nullptr) {
    std::vector<uint32_t> nodes;
    // EXPECT is needed here: the ASSERT macros return without a value, which does not compile in a
    // function returning a vector.
    EXPECT_TRUE(index->BeginWalk(w));
    uint32_t n;
    uint16_t in;
    while (index->NextNode(&n, nullptr, &in)) {
      nodes.push_back(n);
      // Flags are appended in step with the nodes, so inside[i] belongs to nodes[i].
      if (inside != nullptr) inside->push_back(in);
    }
    return nodes;
  }
  SpatialIndex* index;
};

// Rectangles are closed, so two that share just a border touch: {0, 0, 512, 512} touches {512, 0,
// 1024, 512}.
bool Touch(const CellRect& a, const CellRect& b) {
  return a.minX <= b.maxX && b.minX <= a.maxX && a.minY <= b.maxY && b.minY <= a.maxY;
}
bool Within(const CellRect& in, const CellRect& out) {
  return in.minX >= out.minX && in.maxX <= out.maxX && in.minY >= out.minY && in.maxY <= out.maxY;
}

TEST(SpatialIndexTest, NodeNumbersFollowTheLevels) {
  EXPECT_EQ(IndexNodeCount(0), 1u);
  // Level k adds a primary grid of 2^k by 2^k cells and a shifted grid of 2^k + 1 by 2^k + 1.
  // Level 1 adds 4 + 9 to the root, giving 14; level 2 adds 16 + 25, giving 55; level 3 adds 64 +
  // 81, giving 200.
  EXPECT_EQ(IndexNodeCount(1), 14u);
  EXPECT_EQ(IndexNodeCount(2), 55u);
  EXPECT_EQ(IndexNodeCount(3), 200u);
  EXPECT_EQ(IndexNodeCount(15), 2863442612u);
  // Depth 16 would add more than 8 billion nodes, beyond a 32-bit node number; the count 0 reports
  // that.
  EXPECT_EQ(IndexNodeCount(16), 0u);
  Index x({0, 0, 1024, 1024}, 3);
  // Level 3 begins after node 55, the last of level 2, and its shifted grid follows the 64 primary
  // cells: 56 + 64 = 120.
  EXPECT_EQ(x.index->levelPrimary[3], 56u);
  EXPECT_EQ(x.index->levelShifted[3], 120u);
}

TEST(SpatialIndexTest, WholeExtentAtDepthTwoVisitsEveryNodeInOrder) {
  Index x({0, 0, 1024, 1024}, 2);
  std::vector<uint32_t> expected;
  for (uint32_t n = 1; n <= 55; ++n) expected.push_back(n);
  EXPECT_EQ(x.Walk({0, 0, 1024, 1024}), expected);
}

TEST(SpatialIndexTest, DepthZeroVisitsTheRootOnly) {
  Index x({-50, -50, 50, 50}, 0);
  EXPECT_EQ(x.Walk({-10, -10, 10, 10}), std::vector<uint32_t>{1});
}

TEST(SpatialIndexTest, AFirstPresentNodeOf31IsSkippedTo) {
  Index x({0, 0, 1024, 1024}, 2);
  // Node 31 is the first shifted cell of level 2, after 1 + 13 + 16 = 30 earlier nodes. The 25
  // nodes left are the 5 by 5 shifted grid.
  ASSERT_TRUE(x.index->SetNodeRange(31, 55));
  EXPECT_EQ(x.index->firstLevel, 2);
  std::vector<uint32_t> nodes = x.Walk({0, 0, 1024, 1024});
  ASSERT_FALSE(nodes.empty());
  EXPECT_EQ(nodes.front(), 31u);
  EXPECT_EQ(nodes.size(), 25u);
  // A reversed range and a range ending past node 55 are both refused.
  EXPECT_FALSE(x.index->SetNodeRange(10, 5));
  EXPECT_FALSE(x.index->SetNodeRange(1, 56));
}

TEST(SpatialIndexTest, AWindowOnACellsRightBorderTakesTheNextColumn) {
  Index x({0, 0, 1024, 1024}, 1);
  // x = 512 is the right border of column 1 and the left border of column 2, so both are visited.
  // y ends at 200, short of the second row at 512, which leaves out node 4.
  std::vector<uint32_t> nodes = x.Walk({100, 100, 512, 200});
  // Level 1 primary: row 1, columns 1 and 2 (nodes 2 and 3).
  EXPECT_EQ(std::count(nodes.begin(), nodes.end(), 2u), 1);
  EXPECT_EQ(std::count(nodes.begin(), nodes.end(), 3u), 1);
  EXPECT_EQ(std::count(nodes.begin(), nodes.end(), 4u), 0);
}

TEST(SpatialIndexTest, NodeCellsOfBothGrids) {
  Index x({0, 0, 1024, 1024}, 1);
  struct Case {
    uint32_t node;
    CellRect cell;
  };
  // The shifted grid lies half a cell off and is cut at the extent: node 6 would span -256 to 256
  // and keeps 0 to 256, while node 10 in the centre has the full 512. Numbers run along a row
  // first, so node 10 is 6 + 1 * 3 + 1.
  const Case cases[] = {{1, {0, 0, 1024, 1024}},     {2, {0, 0, 512, 512}},   {5, {512, 512, 1024, 1024}},
                        {6, {0, 0, 256, 256}},       {7, {256, 0, 768, 256}}, {10, {256, 256, 768, 768}},
                        {14, {768, 768, 1024, 1024}}};
  for (const Case& c : cases) {
    CellRect cell;
    ASSERT_TRUE(x.index->NodeCell(c.node, &cell)) << c.node;
    EXPECT_EQ(cell.minX, c.cell.minX) << c.node;
    EXPECT_EQ(cell.minY, c.cell.minY) << c.node;
    EXPECT_EQ(cell.maxX, c.cell.maxX) << c.node;
    EXPECT_EQ(cell.maxY, c.cell.maxY) << c.node;
  }
  CellRect cell;
  EXPECT_FALSE(x.index->NodeCell(0, &cell));
  EXPECT_FALSE(x.index->NodeCell(15, &cell));
}

// Over an extent the grids divide evenly, the walk visits exactly the cells
// that touch the window, in increasing order, and flags those inside it.
TEST(SpatialIndexTest, WalkVisitsExactlyTheTouchingCells) {
  Index x({-512, 0, 512, 1024}, 3);
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    // The remainder by 1025 includes both ends, so windows can reach the borders at -512 and 512.
    // The cast comes before the subtraction to keep it signed.
    int32_t x0 = int32_t(random() % 1025) - 512, x1 = int32_t(random() % 1025) - 512;
    int32_t y0 = int32_t(random() % 1025), y1 = int32_t(random() % 1025);
    const CellRect w{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    std::vector<uint16_t> inside;
    std::vector<uint32_t> nodes = x.Walk(w, &inside);
    std::vector<uint32_t> expected;
    // The expected list comes from testing each node's cell in rising order, independent of the
    // walk, so comparing the vectors checks coverage and order together.
    for (uint32_t n = 1; n <= x.index->nodeCount; ++n) {
      CellRect cell;
      ASSERT_TRUE(x.index->NodeCell(n, &cell));
      if (Touch(cell, w)) expected.push_back(n);
    }
    ASSERT_EQ(nodes, expected) << round;
    for (size_t i = 0; i < nodes.size(); ++i) {
      CellRect cell;
      x.index->NodeCell(nodes[i], &cell);
      EXPECT_EQ(inside[i], Within(cell, w) ? 1 : 0) << nodes[i];
    }
  }
}

// Skipping ahead to listed nodes visits exactly the listed nodes a full
// walk visits, whatever lies between them.
TEST(SpatialIndexTest, SkippingToListedNodesKeepsTheWalksNodes) {
  Index x({0, 0, 1000, 1000}, 4);  // uneven cells: strips the primary grid does not cover
  std::mt19937 random(11);
  for (int round = 0; round < 100; ++round) {
    std::set<uint32_t> listed;
    const int count = 1 + int(random() % 60);
    // Duplicates collapse in the set, and many listed nodes may lie outside the window; the walk
    // has to pass over those.
    for (int i = 0; i < count; ++i) listed.insert(1 + uint32_t(random() % x.index->nodeCount));
    int32_t x0 = int32_t(random() % 1001), x1 = int32_t(random() % 1001);
    int32_t y0 = int32_t(random() % 1001), y1 = int32_t(random() % 1001);
    const CellRect w{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    std::vector<uint32_t> expected;
    for (uint32_t n : x.Walk(w)) {
      if (listed.count(n)) expected.push_back(n);
    }
    std::vector<uint32_t> skipped;
    ASSERT_TRUE(x.index->BeginWalk(w));
    for (;;) {
      // PendingNode is what the walk would return next, so lower_bound gives the first listed node
      // not yet passed.
      auto next = listed.lower_bound(x.index->PendingNode());
      if (!x.index->active || next == listed.end() || !x.index->SkipTo(*next)) break;
      // The walk came to rest on another node, so the listed one is not among the window's nodes.
      // The search starts again from the new pending node.
      if (x.index->PendingNode() != *next) continue;
      uint32_t n;
      ASSERT_TRUE(x.index->NextNode(&n, nullptr, nullptr));
      skipped.push_back(n);
    }
    // The loop can end with the walk still active, when the listed nodes run out first, so it is
    // stopped before the next round.
    x.index->StopWalk();
    EXPECT_EQ(skipped, expected) << round;
  }
}

class LayerQueryTest : public LayerFixture {};

// A point every 16 integers over a 1024 x 1024 extent, index depth 3.
mapwrite::LayerFiles PointGrid() {
  mapwrite::LayerHeaderSpec h;
  h.typeCode = kObjectPoint;
  h.extent = {0, 0, 1024, 1024};
  h.depth = 3;
  mapwrite::LayerWriter w(h);
  // Coordinates run 8, 24, ..., 1016, 64 each way. They are never multiples of 64, so no point
  // falls on a cell border at depth 3.
  for (int32_t y = 8; y < 1024; y += 16) {
    for (int32_t x = 8; x < 1024; x += 16) w.AddPoint({x, y}, 1, 1, mapwrite::IdTail::Short(1, 1));
  }
  return w.Build();
}

TEST_F(LayerQueryTest, RecordsMeetingTheWindowAreReturnedOnce) {
  MountOne(PointGrid());
  LayerFile* f = LayerFile::Create(Lay(), Clt(), nullptr);
  ASSERT_EQ(f->unusable, 0);
  // Borders included: 100..200 holds the points 104..200 in each direction.
  ASSERT_TRUE(f->BeginQuery({100, 200, 100, 200}));
  EXPECT_FALSE(f->BeginQuery({0, 10, 0, 10}));  // nested queries are refused
  std::set<std::pair<int32_t, int32_t>> seen;
  const uint8_t* record;
  uint32_t node, slot;
  while (f->NextRecord(&record, &node, &slot)) {
    int32_t box[4];
    RecordBox(record, box);
    CellRect cell;
    // Record boxes are relative to their node's cell, so the cell's minimum corner is added to get
    // a position that can be compared across nodes.
    ASSERT_TRUE(f->index->NodeCell(node, &cell));
    EXPECT_TRUE(seen.insert({box[0] + cell.minX, box[1] + cell.minY}).second);
  }
  EXPECT_EQ(seen.size(), 7u * 7u);  // 104, 120, ..., 200
  // Draining the records ends the query; no separate stop is needed before the next BeginQuery.
  EXPECT_EQ(f->queryActive, 0);
  LayerFile::Destroy(f);
}

// An index of 12 levels holds some 22 million cells; a query over it reads
// the few blocks there are without visiting the cells between them.
TEST_F(LayerQueryTest, ADeepIndexWithFewObjectsAnswersAtOnce) {
  mapwrite::LayerHeaderSpec h;
  h.typeCode = kObjectPoint;
  h.extent = {0, 0, 1 << 14, 1 << 14};
  h.depth = 12;
  mapwrite::LayerWriter w(h);
  for (int32_t v : {3, 9000, 16383}) w.AddPoint({v, v}, 1, 1, mapwrite::IdTail::Short(1, 1));
  MountOne(w.Build());
  LayerFile* f = LayerFile::Create(Lay(), Clt(), nullptr);
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(f->BeginQuery(f->header.mapExtent));
    int n = 0;
    while (f->NextRecord(nullptr, nullptr, nullptr)) ++n;
    EXPECT_EQ(n, 3);
  }
  LayerFile::Destroy(f);
}

TEST_F(LayerQueryTest, WindowsBeyondTheExtentAreClampedToIt) {
  MountOne(PointGrid());
  LayerFile* f = LayerFile::Create(Lay(), Clt(), nullptr);
  // A MapWindow lists minX, maxX, minY, maxY, unlike CellRect, which puts both minima first.
  CellRect c = f->WindowToCells({-1e12, 5000, -7, 2e9});
  EXPECT_EQ(c.minX, 0);
  EXPECT_EQ(c.maxX, 1024);
  EXPECT_EQ(c.minY, 0);
  EXPECT_EQ(c.maxY, 1024);
  // Not-a-number becomes 0, 0.4 rounds to 0 and 0.5 to 1. The reversed y pair stays reversed: minY
  // 1, maxY 0.
  c = f->WindowToCells({std::nan(""), 0.4, 0.5, -0.5});
  EXPECT_EQ(c.minX, 0);
  EXPECT_EQ(c.maxX, 0);
  EXPECT_EQ(c.minY, 1);
  EXPECT_EQ(c.maxY, 0);
  LayerFile::Destroy(f);
}

// The second window's flag tells for each returned object whether it lies
// inside that window, whether that window is within the query's or not.
TEST_F(LayerQueryTest, SecondWindowFlagFollowsEachRecord) {
  MountOne(PointGrid());
  LayerFile* f = LayerFile::Create(Lay(), Clt(), nullptr);
  struct Case {
    MapWindow second;
    uint16_t relation;
  };
  const Case cases[] = {{{300, 600, 250, 700}, kRelationInside},
                        {{500, 1000, 500, 1000}, kRelationBeyond},
                        {{200, 800, 200, 800}, kRelationSame}};
  for (const Case& c : cases) {
    ASSERT_TRUE(f->BeginQuery({200, 800, 200, 800}));
    // 7 is neither flag value, so a record returned without writing the flag fails the check
    // below.
    uint16_t flag = 7;
    // The relation passed in is a placeholder: SetQueryState works out its own from the two
    // windows, as the Beyond and Same cases show.
    QueryState s{c.second, {}, {}, kRelationInside, &flag};
    ASSERT_TRUE(f->SetQueryState(s));
    EXPECT_EQ(f->state.relation, c.relation);
    const uint8_t* record;
    uint32_t node, slot;
    int returned = 0;
    while (f->NextRecord(&record, &node, &slot)) {
      int32_t box[4];
      RecordBox(record, box);
      CellRect cell;
      f->index->NodeCell(node, &cell);
      const double x = box[0] + cell.minX, y = box[1] + cell.minY;
      // Borders count as inside: x = 600 is a point coordinate and lies on the first case's
      // border.
      const bool in = x >= c.second.minX && x <= c.second.maxX && y >= c.second.minY && y <= c.second.maxY;
      EXPECT_EQ(flag, in ? 1 : 0) << x << "," << y;
      ++returned;
    }
    EXPECT_EQ(returned, 38 * 38);  // 200, 216, ..., 792 each way
  }
  EXPECT_FALSE(f->SetQueryState({{0, 1, 0, 1}, {}, {}, 0, nullptr}));  // no query
  LayerFile::Destroy(f);
}

}  // namespace
}  // namespace ostrel
