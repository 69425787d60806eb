// Layer data files: the header in both layouts and what makes a layer
// unusable, the compressed bounding boxes, and record blocks with their
// damaged forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/base/byte_order.h"
#include "mapdb/vector/record_block.h"
#include "mapdb/vector/spatial_index.h"
#include "tests/mapdb/vector/layer_fixture.h"

namespace ostrel {
namespace {

using mapwrite::BlockBytes;
using mapwrite::IdTail;
using mapwrite::IntBox;
using mapwrite::LayerFiles;
using mapwrite::LayerHeaderSpec;
using mapwrite::LayerWriter;
using mapwrite::RecordBytes;

// The valid header that the tests start from and change. Its extent of 4096 by 2048 integers at
// 1/64 is 64 by 32 map units, which the expected map extents rely on.
LayerHeaderSpec PointHeader() {
  LayerHeaderSpec h;
  h.typeCode = kObjectPoint;
  h.layerId = 3;
  h.scaleX = h.scaleY = 1.0 / 64;
  h.extent = {0, 0, 4096, 2048};
  h.depth = 2;
  return h;
}

// Puts the same two points under any header, so a test can vary the header while records remain to
// be fetched.
LayerFiles TwoPoints(const LayerHeaderSpec& h) {
  LayerWriter w(h);
  w.AddPoint({100, 100}, 1, 2, IdTail::Short(1, 9));
  w.AddPoint({3000, 1500}, 1, 2, IdTail::Short(1, 10));
  return w.Build();
}

class LayerFileTest : public LayerFixture {
 protected:
  // This runs before the fixture's destructor, so the layer file goes while the streams it was
  // created with still exist.
  ~LayerFileTest() override { LayerFile::Destroy(file_); }
  // Replaces the mounted container and the layer file. The result belongs to the test class and
  // lasts until the next call, so a pointer from an earlier Open must not be used again. The
  // streams are made on the first mount and reused after it.
  LayerFile* Open(const LayerFiles& files) {
    MountOne(files);
    LayerFile::Destroy(file_);
    file_ = LayerFile::Create(Lay(), Clt(), nullptr);
    return file_;
  }
  LayerFile* file_ = nullptr;
};

TEST_F(LayerFileTest, AcceptedHeaderIsParsedAndBothStreamsClosed) {
  LayerFile* f = Open(TwoPoints(PointHeader()));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->unusable, 0);
  EXPECT_EQ(f->header.layerId, 3);
  EXPECT_EQ(f->header.version, 1u);
  EXPECT_EQ(f->header.typeCode, kObjectPoint);
  EXPECT_EQ(f->header.depth, 2);
  EXPECT_DOUBLE_EQ(f->header.scaleX, 1.0 / 64);
  EXPECT_DOUBLE_EQ(f->header.mapExtent.maxX, 64.0);
  EXPECT_DOUBLE_EQ(f->header.mapExtent.maxY, 32.0);
  EXPECT_EQ(f->header.intExtent.maxX, 4096);
  EXPECT_EQ(f->header.contentCount, 2u);
  // Create reads the header and leaves neither stream open; a later fetch opens what it needs.
  EXPECT_FALSE(Lay()->IsOpen());
  EXPECT_FALSE(Clt()->IsOpen());
}

TEST_F(LayerFileTest, LayoutBIsReadOnlyWhileTheLayoutFlagIsSet) {
  LayerHeaderSpec h = PointHeader();
  h.layoutB = true;
  // The flag has to be set before Open, since the header is parsed during Create. The fixture puts
  // the old value back when the test ends.
  SetMapLayoutFlag(1);
  LayerFile* f = Open(TwoPoints(h));
  EXPECT_EQ(f->unusable, 0);
  EXPECT_EQ(f->header.version, 1u);
  EXPECT_EQ(f->header.layerId, 3);
  EXPECT_EQ(f->header.depth, 2);
  EXPECT_EQ(f->header.intExtent.maxY, 2048);
  EXPECT_DOUBLE_EQ(f->header.mapExtent.maxY, 32.0);
  EXPECT_NE(f->FetchRecord(f->header.firstNode, 1), nullptr);

  SetMapLayoutFlag(0);
  // The same bytes are refused once the flag is 0. The layer file still exists and only its
  // unusable mark tells the difference.
  EXPECT_EQ(Open(TwoPoints(h))->unusable, 1);
}

// Each case changes a fresh copy of the valid header, so no damage carries over from one case to
// the next.
TEST_F(LayerFileTest, DamagedHeadersLeaveTheLayerUnusable) {
  struct Case {
    const char* what;
    void (*change)(LayerHeaderSpec&);
  };
  const Case cases[] = {
      {"magic", [](LayerHeaderSpec& h) { h.magic = "MHGX"; }},
      {"version 2", [](LayerHeaderSpec& h) { h.rawVersion = 2; }},
      {"scale 0", [](LayerHeaderSpec& h) { h.scaleX = 0.0, h.checkMapExtent = false; }},
      {"negative scale", [](LayerHeaderSpec& h) { h.scaleY = -1.0 / 64, h.checkMapExtent = false; }},
      {"NaN scale", [](LayerHeaderSpec& h) { h.scaleX = std::nan(""), h.checkMapExtent = false; }},
      {"infinite offset",
       [](LayerHeaderSpec& h) { h.offsetX = std::numeric_limits<float>::infinity(), h.checkMapExtent = false; }},
      {"inverted extent",
       [](LayerHeaderSpec& h) {
         h.storedExtent = IntBox{4096, 0, 0, 2048};
       }},
      {"empty extent",
       [](LayerHeaderSpec& h) {
         h.storedExtent = IntBox{0, 0, 0, 2048};
       }},
      {"extent wider than 31 bits",
       [](LayerHeaderSpec& h) {
         // Each bound fits in 32 bits, but the width is 4000000000, above the largest signed value
         // of 2147483647.
         h.storedExtent = IntBox{-2000000000, 0, 2000000000, 2048};
       }},
      {"cells below one integer",
       [](LayerHeaderSpec& h) {
         h.storedExtent = IntBox{0, 0, 4096, 2};
       }},
      {"depth too large for 32-bit nodes",
       [](LayerHeaderSpec& h) {
         h.depth = 16, h.storedExtent = IntBox{0, 0, 1 << 20, 1 << 20};
       }},
  };
  for (const Case& c : cases) {
    LayerHeaderSpec h = PointHeader();
    c.change(h);
    // No object is added, so the file is a header alone. The valid header is accepted in that form
    // by a later test, so a refusal here comes from the changed field.
    LayerWriter w(h);
    LayerFile* f = Open(w.Build());
    // Create gives an object even for a bad header; callers have to look at unusable, not at the
    // pointer.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->unusable, 1) << c.what;
    EXPECT_EQ(f->FetchRecord(1, 1), nullptr) << c.what;
  }
}

TEST_F(LayerFileTest, ShortHeaderLeavesTheLayerUnusable) {
  LayerFiles files = TwoPoints(PointHeader());
  // The header takes 88 bytes, so this file ends one byte short of it.
  files.lay.resize(87);
  EXPECT_EQ(Open(files)->unusable, 1);
}

TEST_F(LayerFileTest, ARefusedNodeRangeBecomesTheWholeIndex) {
  // The first range is reversed; the second ends one node past 55, the last node at depth 2. In
  // both cases the two ends are replaced together.
  for (auto [first, last] : {std::pair<uint32_t, uint32_t>{10, 5}, {1, 56}}) {
    LayerHeaderSpec h = PointHeader();
    h.firstNode = first;
    h.lastNode = last;
    LayerFile* f = Open(TwoPoints(h));
    EXPECT_EQ(f->unusable, 0);
    EXPECT_EQ(f->header.firstNode, 1u);
    EXPECT_EQ(f->header.lastNode, 55u);
  }
}

TEST_F(LayerFileTest, HeaderWithoutBlocksOpensAndReturnsNothing) {
  LayerWriter w(PointHeader());
  LayerFiles files = w.Build();
  ASSERT_EQ(files.lay.size(), 88u);
  LayerFile* f = Open(files);
  EXPECT_EQ(f->unusable, 0);
  EXPECT_EQ(f->header.largestBlock, 0u);
  // An empty layer accepts the query and ends it at the first NextRecord. Having no blocks is not
  // damage, so the layer stays usable.
  ASSERT_TRUE(f->BeginQuery(f->header.mapExtent));
  EXPECT_FALSE(f->NextRecord(nullptr, nullptr, nullptr));
  EXPECT_EQ(f->unusable, 0);
}

TEST_F(LayerFileTest, NodeOutsideTheRangeIsRefusedWithoutOpeningTheStreams) {
  LayerFile* f = Open(TwoPoints(PointHeader()));
  const uint32_t last = f->header.lastNode;
  EXPECT_EQ(f->FetchRecord(last + 1, 1), nullptr);
  EXPECT_EQ(f->FetchRecord(f->header.firstNode - 1, 1), nullptr);
  // This check must stand before the fetch of the last node, which opens the layer stream.
  // Fetching by node and slot leaves the locator stream closed.
  EXPECT_FALSE(Lay()->IsOpen());
  EXPECT_NE(f->FetchRecord(last, 1), nullptr);
  EXPECT_TRUE(Lay()->IsOpen());
  EXPECT_FALSE(Clt()->IsOpen());
}

TEST_F(LayerFileTest, ALargestBlockSizeBeyondTheFileIsCutToTheFile) {
  LayerHeaderSpec h = PointHeader();
  h.largestBlock = 0x7FFFFFF0;
  LayerFiles files = TwoPoints(h);
  LayerFile* f = Open(files);
  EXPECT_EQ(f->unusable, 0);
  // The announced size is replaced by what the file holds after its 88 header bytes.
  EXPECT_EQ(f->header.largestBlock, files.lay.size() - 88);
}

TEST(BoundingBox, DecodesEachFieldWidth) {
  struct Case {
    std::vector<uint8_t> bytes;
    size_t consumed;
    int32_t box[4];
  };
  // The first byte sets the widths of the four fields. In the second case the fields are 10, 20, 5
  // and 7, and the last two are added to the first two: 10 + 5 = 15 and 20 + 7 = 27. In the last
  // case, with four-byte fields, the maxima 3 and 4 are taken as they stand.
  const Case cases[] = {
      {{0xFF}, 1, {0, 0, 0, 0}},
      {{0x55, 10, 0, 20, 0, 5, 0, 7, 0}, 9, {10, 20, 15, 27}},
      {{0xAA, 1, 2, 3, 4}, 5, {1, 2, 4, 6}},
      {{0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}, 9, {-1, 2, -1, 2}},
      {{0x00, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}, 17, {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    int32_t box[4];
    // The result is the number of bytes used. Even a box without fields uses its first byte, which
    // leaves 0 free to mean failure.
    EXPECT_EQ(DecodeBoundingBox(c.bytes.data(), c.bytes.size(), box), c.consumed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]);
    // Every shorter input announces more than it holds.
    for (size_t n = 0; n < c.bytes.size(); ++n) EXPECT_EQ(DecodeBoundingBox(c.bytes.data(), n, box), 0u);
  }
}

class RecordBlockTest : public LayerFixture {
 protected:
  ~RecordBlockTest() override {
    DestroyRecordBlock(block_);
    SubfileStream::Destroy(stream_);
  }
  // Makes the given bytes the whole of a subfile and decodes them as one block at offset 0. Each
  // call destroys the previous block and stream, so records taken from an earlier block are gone.
  RecordBlock* Read(const std::string& bytes) {
    mapwrite::ContainerWriter c;
    c.Add("blk.lay", bytes);
    CloseMapContainers();
    EXPECT_TRUE(AttachBytes(0, c.Bytes()));
    SubfileStream::Destroy(stream_);
    stream_ = SubfileStream::Create("blk.lay");
    EXPECT_TRUE(SubfileStream::Open(stream_));
    DestroyRecordBlock(block_);
    block_ = ReadRecordBlock(stream_, 0, uint32_t(bytes.size()), 5);
    return block_;
  }
  // A box of zeros packs into one byte, which gives the shortest record: two bytes of length, one
  // of box, then the payload.
  static std::string Record(uint8_t fill, size_t payload) {
    return RecordBytes({0, 0, 0, 0}, std::string(payload, char(fill)));
  }
  SubfileStream* stream_ = nullptr;
  RecordBlock* block_ = nullptr;
};

TEST_F(RecordBlockTest, FreeSlotsReturnNoRecord) {
  RecordBlock* b = Read(BlockBytes(3, {2}, {Record(1, 3), Record(3, 5)}));
  ASSERT_EQ(b->error, 0);
  const uint8_t* r1 = b->GetRecord(1);
  const uint8_t* r3 = b->GetRecord(3);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r3, nullptr);
  // A decoded record has a head of 20 bytes, its size and the box widened to four 32-bit numbers,
  // and the payload starts at byte 20.
  EXPECT_EQ(RecordSize(r1), 20 + 3);
  EXPECT_EQ(r1[20], 1);
  EXPECT_EQ(RecordSize(r3), 20 + 5);
  EXPECT_EQ(r3[24], 3);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(r3) % 4, 0u);
  EXPECT_EQ(b->GetRecord(0), nullptr);
  EXPECT_EQ(b->GetRecord(2), nullptr);
  EXPECT_EQ(b->GetRecord(4), nullptr);
  // Slots count from 1, so 0 can mean that no used slot follows.
  EXPECT_EQ(b->NextUsedSlot(1), 3u);
  EXPECT_EQ(b->NextUsedSlot(3), 0u);
}

TEST_F(RecordBlockTest, BoxesAreWidenedAndPayloadsCopied) {
  // The height is 70007 - 7 = 70000, more than 16 bits can hold, while the width is 0.
  std::string record = RecordBytes({300, 7, 300, 70007}, "\x05\x06");
  RecordBlock* b = Read(BlockBytes(1, {}, {record}));
  ASSERT_EQ(b->error, 0);
  int32_t box[4];
  RecordBox(b->GetRecord(1), box);
  EXPECT_EQ(box[0], 300);
  EXPECT_EQ(box[1], 7);
  EXPECT_EQ(box[2], 300);
  EXPECT_EQ(box[3], 70007);
  EXPECT_EQ(b->GetRecord(1)[21], 6);
}

// Every record with a one-byte box and a payload of 1 mod 4 grows by 20
// bytes in memory; a block of them still fits its record area.
TEST_F(RecordBlockTest, RecordsThatGrowMostStillFit) {
  // Each of these takes 4 bytes in the file and 20 + 1 = 21 in memory, padded to 24 to keep the
  // next record aligned.
  std::vector<std::string> records(50, Record(9, 1));
  RecordBlock* b = Read(BlockBytes(50, {}, records));
  ASSERT_EQ(b->error, 0);
  EXPECT_EQ(b->GetRecord(50)[20], 9);
}

TEST_F(RecordBlockTest, DamagedBlocksAreRejected) {
  std::string good = Record(1, 4);
  std::string boxOnly = good.substr(0, 3);  // L, then a box of one byte and nothing after it
  std::string shortL = good;
  shortL[0] = 17;  // L below 18: a negative payload
  std::string longL = good;
  // The length now says 65535 while five bytes follow it.
  longL[0] = char(0xFF), longL[1] = char(0xFF);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"free count equals slot count", BlockBytes(2, {1, 1}, {})},
      {"record bytes end after the box", BlockBytes(1, {}, {boxOnly})},
      {"free slot 0", BlockBytes(2, {0}, {good})},
      {"free slot N", BlockBytes(2, {2}, {good})},
      {"free slot above N", BlockBytes(3, {7}, {good, good})},
      {"free slot twice", BlockBytes(4, {2, 2}, {good, good})},
      {"fewer records than used slots", BlockBytes(3, {}, {good, good})},
      {"length below the box", BlockBytes(1, {}, {shortL})},
      {"length beyond the record", BlockBytes(1, {}, {longL})},
      {"no record bytes", BlockBytes(1, {}, {})},
  };
  for (const Case& c : cases) {
    RecordBlock* b = Read(c.bytes);
    // A damaged block is still returned, with error set and no record to give, so a null check
    // alone does not detect it.
    ASSERT_NE(b, nullptr) << c.what;
    EXPECT_EQ(b->error, 1) << c.what;
    EXPECT_EQ(b->GetRecord(1), nullptr) << c.what;
  }
}

}  // namespace
}  // namespace ostrel
