// The record locator of a layer (".clt"): where the record block of each
// spatial index node lies in the layer data file. The file is a plain array
// of 12-byte little-endian entries (u32 node, u32 offset, u32 size) in
// ascending node order, one per node with a block.
//
// A layer keeps it in the smallest of three forms: a direct table of
// (offset, size) per node number of the layer's range, the sorted entries
// searched by binary search, or, for large files whose direct table would be
// big, pages of 2048 entries loaded on demand (least recently used pages go
// first when memory is short).
#pragma once
#include <cstdint>

namespace ostrel {

struct SubfileStream;

inline constexpr uint32_t kLocatorEntrySize = 12;
inline constexpr uint32_t kLocatorPageEntries = 2048;
inline constexpr uint16_t kNoLocatorPage = 0xFFFF;

enum LocatorForm : uint8_t { kLocatorNone = 0, kLocatorDirect = 1, kLocatorSorted = 2, kLocatorPaged = 3 };

struct LocatorPage {
  uint32_t firstNode;
  uint32_t fileOffset;
  uint8_t* entries;  // null: not loaded
  uint32_t count;
  uint16_t prev, next;  // ring of loaded pages, kNoLocatorPage when unlinked
};

struct PagedLocator {
  uint32_t lastNode;
  uint32_t loadedBytes;
  LocatorPage* pages;
  uint16_t head;  // most recently used loaded page
  SubfileStream* stream;
  uint16_t pageCount;
  uint16_t loadedCount;
  uint16_t error;
};

struct RecordLocator {
  LocatorForm form;
  uint32_t slotCount;  // direct table
  uint8_t* table;      // direct: 8-byte (offset, size) slots; sorted: the entries
  uint32_t base;       // node numbers above base ...
  uint32_t last;       // ... up to last
  uint32_t entries;    // entries taken in
  PagedLocator* paged;
  uint16_t error;  // 1 until built

  // The block of a node: false when it has none.
  bool Find(uint32_t node, uint32_t* offset, uint32_t* size);
  // The first node from `from` on that has an entry: false when none has.
  bool NextKey(uint32_t from, uint32_t* node);
  // Bytes held: loaded pages, the direct table or the sorted entries.
  uint32_t Bytes() const;
  uint16_t LoadedPages() const { return paged == nullptr ? 0 : paged->loadedCount; }
  // Drops the least recently used loaded page; the bytes freed.
  uint32_t EvictPage();
};

// Builds the locator of the node range base + 1 .. last from the stream,
// which it opens and closes. Null only when the record cannot be allocated.
RecordLocator* CreateRecordLocator(uint32_t base, uint32_t last, SubfileStream* stream, bool sorted);
void DestroyRecordLocator(RecordLocator* locator);

}  // namespace ostrel
