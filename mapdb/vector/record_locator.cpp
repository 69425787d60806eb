/*
 * Finds where a node's record block lies in the layer data file. CreateRecordLocator chooses a
 * form from the number of entries and the width of the node range, and Find and NextKey then
 * branch on that form. The direct and sorted forms are held whole, while the paged form holds each
 * page's first node and loads entries when a search needs them. Loaded pages form a ring linked by
 * page index with the most recently used at the head, so the page before the head is the one to
 * evict. The binary searches need ascending nodes, and the paged form takes that order from the
 * file as it stands.
 */
#include "mapdb/vector/record_locator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "frame/base/byte_order.h"
#include "frame/base/engine_alloc.h"
#include "mapdb/containers/data_file_stream.h"

namespace ostrel {
namespace {

// Above this many entries a locator may be paged ...
constexpr uint32_t kPagedMinEntries = 2049;
// ... when its direct table would need this many bytes or more.
constexpr uint64_t kPagedMinTableBytes = 24577;

uint32_t EntryNode(const uint8_t* entries, uint32_t i) { return LoadU32Le(entries + size_t(i) * kLocatorEntrySize); }

// Binary search of a node among count sorted entries.
bool SearchEntries(const uint8_t* entries, uint32_t count, uint32_t node, uint32_t* offset, uint32_t* size) {
  // The node, if present, lies in lo up to but not including hi. The outputs are written only on a
  // match.
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t key = EntryNode(entries, mid);
    if (key == node) {
      const uint8_t* e = entries + size_t(mid) * kLocatorEntrySize;
      *offset = LoadU32Le(e + 4);
      *size = LoadU32Le(e + 8);
      return true;
    }
    if (key < node) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

// The index of the first of count sorted entries whose node is at least
// from (count when none is).
uint32_t LowerBound(const uint8_t* entries, uint32_t count, uint32_t from) {
  // With the nodes 5, 9 and 12, from 9 gives index 1, from 10 gives 2 and from 13 gives 3, the
  // count.
  uint32_t lo = 0, hi = count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (EntryNode(entries, mid) < from) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// The page must be linked, because its links are used as indexes. Its entries and the load
// counters are left to the caller.
void UnlinkPage(PagedLocator* p, uint16_t i) {
  LocatorPage& page = p->pages[i];
  if (page.next == i) {
    p->head = kNoLocatorPage;
  } else {
    p->pages[page.prev].next = page.next;
    p->pages[page.next].prev = page.prev;
    if (p->head == i) p->head = page.next;
  }
  page.prev = page.next = kNoLocatorPage;
}

// Makes a page the most recently used one (linking it when it is not).
void MovePageToHead(PagedLocator* p, uint16_t i) {
  if (p->head == i) return;
  LocatorPage& page = p->pages[i];
  // A page just loaded has no links yet; one already in the ring must leave its old place before
  // it is inserted again.
  if (page.next != kNoLocatorPage) UnlinkPage(p, i);
  if (p->head == kNoLocatorPage) {
    page.prev = page.next = i;
  } else {
    LocatorPage& head = p->pages[p->head];
    // Inserts the page between the tail and the old head. The tail is head.prev, so that link has
    // to be used before it is overwritten. In a ring of one page, the tail and the head are the
    // same page and both its links end up pointing to the new one.
    page.next = p->head;
    page.prev = head.prev;
    p->pages[head.prev].next = i;
    head.prev = i;
  }
  p->head = i;
}

// Returns 0 only when no page is loaded, since each page holds at least one entry; LoadPage
// depends on this to stop retrying. The page keeps its first node and file offset, so it can be
// loaded again later.
uint32_t EvictLeastRecent(PagedLocator* p) {
  if (p->head == kNoLocatorPage) return 0;
  uint16_t victim = p->loadedCount == 1 ? p->head : p->pages[p->head].prev;
  LocatorPage& page = p->pages[victim];
  UnlinkPage(p, victim);
  uint32_t bytes = page.count * kLocatorEntrySize;
  p->loadedBytes -= std::min(bytes, p->loadedBytes);
  EngineFree(page.entries);
  page.entries = nullptr;
  if (p->loadedCount > 0) --p->loadedCount;
  return bytes;
}

// Also takes a locator whose page table was never allocated, as BuildPaged leaves it on failure.
// The stream is not owned here.
void DestroyPaged(PagedLocator* p) {
  if (p == nullptr) return;
  for (uint16_t i = 0; p->pages != nullptr && i < p->pageCount; ++i) EngineFree(p->pages[i].entries);
  EngineFree(p->pages);
  EngineFree(p);
}

// The page table of n entries: each page's file offset, count and first node.
PagedLocator* BuildPaged(SubfileStream* stream, uint32_t n, uint32_t last) {
  // 5000 entries make three pages of 2048, 2048 and 904 entries, at file offsets 0, 24576 and
  // 49152.
  uint32_t pageCount = n / kLocatorPageEntries + (n % kLocatorPageEntries != 0 ? 1 : 0);
  // Page numbers are 16-bit and kNoLocatorPage is reserved for "not linked", so the count has to
  // stay below it.
  if (pageCount >= kNoLocatorPage) return nullptr;
  auto* p = static_cast<PagedLocator*>(EngineAlloc(sizeof(PagedLocator), 1));
  if (p == nullptr) return nullptr;
  p->lastNode = last;
  p->stream = stream;
  p->head = kNoLocatorPage;
  p->pageCount = uint16_t(pageCount);
  p->pages = static_cast<LocatorPage*>(EngineAlloc(sizeof(LocatorPage) * pageCount, 1));
  if (p->pages == nullptr || !SubfileStream::Open(stream)) {
    DestroyPaged(p);
    return nullptr;
  }
  uint32_t offset = 0, remaining = n;
  for (uint32_t i = 0; i < pageCount; ++i) {
    LocatorPage& page = p->pages[i];
    page.fileOffset = offset;
    page.count = std::min(remaining, kLocatorPageEntries);
    page.prev = page.next = kNoLocatorPage;
    uint8_t first[kLocatorEntrySize];
    // Reads just the first entry of each page, which is all that PageOf needs to choose a page.
    if (SubfileStream::Read(stream, 0, offset, sizeof first, first) != int64_t(sizeof first)) {
      SubfileStream::Close(stream);
      DestroyPaged(p);
      return nullptr;
    }
    page.firstNode = LoadU32Le(first);
    offset += page.count * kLocatorEntrySize;
    remaining -= page.count;
  }
  SubfileStream::Close(stream);
  return p;
}

// Loads page i; false when it cannot be read.
bool LoadPage(PagedLocator* p, uint16_t i) {
  LocatorPage& page = p->pages[i];
  const uint32_t bytes = page.count * kLocatorEntrySize;
  uint8_t* entries = nullptr;
  // When memory is short, loaded pages are given up one at a time until the allocation succeeds or
  // none is left. Page i cannot be the victim because it is not in the ring yet.
  while ((entries = static_cast<uint8_t*>(EngineAlloc(bytes, 0))) == nullptr) {
    if (EvictLeastRecent(p) == 0) return false;
  }
  bool read = SubfileStream::Open(p->stream) &&
              SubfileStream::Read(p->stream, 0, page.fileOffset, bytes, entries) == int64_t(bytes);
  SubfileStream::Close(p->stream);
  if (!read) {
    EngineFree(entries);
    return false;
  }
  page.entries = entries;
  // Counted only after a complete read, so a failed load leaves the totals matching the ring.
  // UsePage does the linking.
  p->loadedBytes += bytes;
  ++p->loadedCount;
  return true;
}

// The page that would hold the node: the last whose first node is not above
// it; -1 when even the first page starts above it.
int32_t PageOf(const PagedLocator* p, uint32_t node) {
  // The search counts the pages whose first node is not above the node, and the last of those is
  // the answer. With first nodes 10, 500 and 900, node 600 counts two pages and gives page 1,
  // while node 5 counts none and gives -1.
  uint32_t lo = 0, hi = p->pageCount;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (p->pages[mid].firstNode <= node) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return int32_t(lo) - 1;
}

// Loads page i when it is not and makes it the most recently used one.
bool UsePage(PagedLocator* p, uint16_t i) {
  // Loading one page may evict others, so an entries pointer taken earlier must not be kept across
  // this call.
  if (p->pages[i].entries == nullptr && !LoadPage(p, i)) return false;
  MovePageToHead(p, i);
  return true;
}

bool FindPaged(PagedLocator* p, uint32_t node, uint32_t* offset, uint32_t* size) {
  const int32_t page = PageOf(p, node);
  if (page < 0) return false;
  const uint16_t i = uint16_t(page);
  // Saves loading the last page for a node beyond the layer's range.
  if (i + 1 == p->pageCount && node > p->lastNode) return false;
  if (!UsePage(p, i)) return false;
  return SearchEntries(p->pages[i].entries, p->pages[i].count, node, offset, size);
}

// Answers from the page table where it can. If page 0 ends at node 480 and page 1 starts at 500, a
// search from 490 finds nothing in page 0 and then takes 500 from page 1's first node without
// loading that page. False can also mean that a page could not be read.
bool NextKeyPaged(PagedLocator* p, uint32_t from, uint32_t* node) {
  int32_t page = PageOf(p, from);
  if (page < 0) {
    *node = p->pages[0].firstNode;
    return true;
  }
  for (uint32_t i = uint32_t(page); i < p->pageCount; ++i) {
    if (i > uint32_t(page) && p->pages[i].firstNode >= from) {
      *node = p->pages[i].firstNode;
      return true;
    }
    if (!UsePage(p, uint16_t(i))) return false;
    const LocatorPage& pg = p->pages[i];
    const uint32_t at = LowerBound(pg.entries, pg.count, from);
    if (at < pg.count) {
      *node = EntryNode(pg.entries, at);
      return true;
    }
  }
  return false;
}

}  // namespace

RecordLocator* CreateRecordLocator(uint32_t base, uint32_t last, SubfileStream* stream, bool sorted) {
  auto* l = static_cast<RecordLocator*>(EngineAlloc(sizeof(RecordLocator), 1));
  if (l == nullptr) return nullptr;
  // Stays set on each early return that follows a failure; the caller still has to destroy the
  // locator.
  l->error = 1;
  l->base = base;
  l->last = last;
  if (!SubfileStream::Open(stream)) return l;
  int64_t fileSize = SubfileStream::Seek(stream, 2, 0);
  // An empty file is not an error: it stands for a layer in which no node has a block.
  if (fileSize == 0 || fileSize < 0) {
    l->error = 0;
    SubfileStream::Close(stream);
    return l;
  }
  if (fileSize >= kSubfileStreamUnusable) {
    SubfileStream::Close(stream);
    return l;
  }
  const uint32_t n = uint32_t(fileSize / kLocatorEntrySize);
  // Eight bytes for each node in base + 1 .. last, computed in 64 bits because the widest ranges
  // overflow 32. A reversed range counts as empty.
  const uint64_t tableBytes = (last >= base ? uint64_t(last - base) : 0) * 8;
  // Paging needs both more entries than one page holds and a range of at least 3073 nodes, as 3072
  // * 8 = 24576 is still below the limit.
  if (n >= kPagedMinEntries && tableBytes >= kPagedMinTableBytes) {
    // BuildPaged opens and closes the stream itself. If it fails, the stream is opened again and
    // the file is loaded whole instead.
    SubfileStream::Close(stream);
    l->paged = BuildPaged(stream, n, last);
    if (l->paged != nullptr) {
      l->form = kLocatorPaged;
      l->entries = n;
      l->error = 0;
      return l;
    }
    if (!SubfileStream::Open(stream)) return l;
  }
  const uint32_t readBytes = n * kLocatorEntrySize;
  uint8_t* entries = static_cast<uint8_t*>(EngineAlloc(readBytes, 0));
  if (entries == nullptr || (n > 0 && SubfileStream::Read(stream, 0, 0, readBytes, entries) != int64_t(readBytes))) {
    EngineFree(entries);
    SubfileStream::Close(stream);
    return l;
  }
  // The smaller form wins. 1000 entries take 12000 bytes sorted; over a range of 1200 nodes the
  // direct table takes 9600 and is chosen, while over 2000 nodes it would take 16000 and the
  // entries are kept. A tie goes to the direct table.
  if (tableBytes > readBytes) {
    if (!sorted && n > 1) {
      std::qsort(entries, n, kLocatorEntrySize, [](const void* a, const void* b) {
        uint32_t ka = LoadU32Le(static_cast<const uint8_t*>(a)), kb = LoadU32Le(static_cast<const uint8_t*>(b));
        // Compared rather than subtracted, since an unsigned difference does not fit the int
        // result.
        return ka < kb ? -1 : ka > kb ? 1 : 0;
      });
    }
    l->form = kLocatorSorted;
    l->table = entries;
    l->entries = n;
    if (n > 0) {
      // Narrows the range to the nodes present, so that Find rejects others without a search. The
      // lower bound is exclusive, hence the - 1: nodes 7 to 90 give base 6 and last 90.
      l->base = EntryNode(entries, 0) - 1;
      l->last = EntryNode(entries, n - 1);
    }
    l->error = 0;
    SubfileStream::Close(stream);
    return l;
  }
  // Direct table: one (offset, size) slot per node number of the range.
  l->form = kLocatorDirect;
  l->slotCount = uint32_t(tableBytes / 8);
  l->table = static_cast<uint8_t*>(EngineAlloc(size_t(tableBytes), 1));
  if (l->table == nullptr) {
    EngineFree(entries);
    SubfileStream::Close(stream);
    // Reset so that lookups do not index the table that could not be allocated.
    l->form = kLocatorNone;
    l->slotCount = 0;
    return l;
  }
  uint32_t taken = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* e = entries + size_t(i) * kLocatorEntrySize;
    uint32_t key = LoadU32Le(e);
    // An entry outside the range has no slot and is not counted, so taken falls short of n and the
    // error flag stays set.
    if (key <= base || key > last) continue;
    // Copies offset and size together. With base 100, node 101 goes to slot 0.
    std::memcpy(l->table + size_t(key - base - 1) * 8, e + 4, 8);
    ++taken;
  }
  EngineFree(entries);
  SubfileStream::Close(stream);
  l->entries = taken;
  if (taken == n) l->error = 0;
  return l;
}

void DestroyRecordLocator(RecordLocator* locator) {
  if (locator == nullptr) return;
  DestroyPaged(locator->paged);
  EngineFree(locator->table);
  EngineFree(locator);
}

bool RecordLocator::Find(uint32_t node, uint32_t* offset, uint32_t* size) {
  // Comes before the range test because FindPaged makes its own check against lastNode.
  if (form == kLocatorPaged) return FindPaged(paged, node, offset, size);
  if (node <= base || node > last) return false;
  if (form == kLocatorDirect) {
    const uint8_t* slot = table + size_t(node - base - 1) * 8;
    uint32_t s = LoadU32Le(slot + 4);
    // A size of 0 marks a node without a block.
    if (s == 0) return false;
    *offset = LoadU32Le(slot);
    *size = s;
    return true;
  }
  if (form == kLocatorSorted) return SearchEntries(table, entries, node, offset, size);
  return false;
}

bool RecordLocator::NextKey(uint32_t from, uint32_t* node) {
  if (form == kLocatorPaged) return NextKeyPaged(paged, from, node);
  // Nodes above base up to last (none when the range wraps).
  if (uint64_t(from) <= base) from = uint32_t(std::min<uint64_t>(uint64_t(base) + 1, 0xFFFFFFFFu));
  if (from <= base || from > last) return false;
  if (form == kLocatorDirect) {
    // Steps over empty slots one by one, so the cost grows with the gap to the next node that has
    // a block.
    for (uint32_t k = from; k <= last; ++k) {
      if (LoadU32Le(table + size_t(k - base - 1) * 8 + 4) != 0) {
        *node = k;
        return true;
      }
    }
    return false;
  }
  if (form == kLocatorSorted) {
    const uint32_t at = LowerBound(table, entries, from);
    if (at >= entries) return false;
    *node = EntryNode(table, at);
    return true;
  }
  return false;
}

uint32_t RecordLocator::Bytes() const {
  switch (form) {
    case kLocatorPaged:
      // Counts the loaded entries only, not the page table, so this figure falls with each
      // eviction.
      return paged->loadedBytes;
    case kLocatorDirect:
      return slotCount * 8;
    case kLocatorSorted:
      return entries * kLocatorEntrySize;
    default:
      return 0;
  }
}

// Gives 0 for the other forms and when no page is loaded, so a caller freeing memory in a loop can
// stop there.
uint32_t RecordLocator::EvictPage() { return paged == nullptr ? 0 : EvictLeastRecent(paged); }

}  // namespace ostrel
