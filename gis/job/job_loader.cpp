// LoadJobFile: replays the records of a job or library file into a
// document. Two nesting slots (0 and 1) each remember the entry that
// following records belong to and the line or area part that following
// vertex records extend; slot 0 is used unless a slot-select record says
// otherwise.
//
// The slots hold entry indices, not pointers, and a slot's part is always
// part of its own entry's geometry: when an entry is removed or its
// geometry replaced, every slot that points at it lets go first, so no
// replay order can leave a slot pointing at freed memory.
#include <algorithm>
#include <memory>
#include <utility>

#include "gis/job/job_document.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"

namespace ostrel {
namespace {

struct ReplaySlot {
  int entry = -1;                        // index in the entry array, or -1
  LineGeometryRecord* part = nullptr;    // part of that entry's geometry
};

template <typename R>
std::unique_ptr<R> Take(JobRecordPtr& record) {
  return std::unique_ptr<R>(static_cast<R*>(record.release()));
}

class Replay {
 public:
  Replay(JobDocument& document, JobFileStream& stream, JobLoadObserver* observer)
      : document_(document), stream_(stream), observer_(observer) {}

  bool Run() {
    for (;;) {
      uint32_t start = stream_.ByteCount();
      JobRecordPtr record = ReadJobRecord(stream_, &scratch_);
      if (!record) return !IsRecordMemoryExhausted();
      if (observer_ != nullptr) observer_->OnRecord(*record, slots_[level_].entry);
      if (!Apply(record, start)) return false;
      document_.loadedLength = stream_.ByteCount();
    }
  }

 private:
  FeatureEntry* EntryOf(const ReplaySlot& slot) {
    return slot.entry >= 0 ? &document_.entries[size_t(slot.entry)] : nullptr;
  }

  // The entry's geometry is about to be freed or replaced.
  void ReleasePartsOf(int entry) {
    for (ReplaySlot& slot : slots_) {
      if (slot.entry == entry) slot.part = nullptr;
    }
  }

  void RemoveEntry(int index) {
    for (ReplaySlot& slot : slots_) {
      if (slot.entry == index) slot = ReplaySlot{};
      else if (slot.entry > index) --slot.entry;
    }
    document_.entries.RemoveAt(uint16_t(index));
    if (observer_ != nullptr) observer_->OnEntryRemoved(index);
  }

  bool Apply(JobRecordPtr& record, uint32_t start) {
    ReplaySlot& slot = slots_[level_];
    switch (record->TypeCode()) {
      case kJobRecordFeatureType:
      case kJobRecordGridFeatureType: {
        auto* type = static_cast<FeatureTypeRecord*>(record.get());
        if (document_.featureTypes.Append(Take<FeatureTypeRecord>(record)) < 0) return false;
        currentType_ = type;
        return true;
      }
      case kJobRecordMenuDefinition:
      case kJobRecordNumericDefinition:
      case kJobRecordTextDefinition:
        if (currentType_ == nullptr) return true;
        return currentType_->definitions.Append(Take<AttributeDefinition>(record)) >= 0;
      case kJobRecordFeatureEntry:
        return SelectEntry(static_cast<const FeatureEntryRecord&>(*record));
      case kJobRecordMenuValue:
      case kJobRecordNumericValue:
      case kJobRecordTextValue:
        if (FeatureEntry* entry = EntryOf(slot); entry != nullptr && entry->valueOffset == 0) {
          entry->valueOffset = start;
        }
        return true;
      case kJobRecordSlotSelect: {
        uint16_t chosen = static_cast<const SlotSelectRecord&>(*record).slot;
        if (chosen <= 1) level_ = chosen;
        return true;
      }
      case kJobRecordJobInfo:
        document_.jobInfo = Take<JobInfoRecord>(record);
        return true;
      case kJobRecordVertex:
        return AddVertex(slot, Take<VertexRecord>(record));
      case kJobRecordLineGeometry:
      case kJobRecordAreaGeometry:
        return AddPart(slot, Take<LineGeometryRecord>(record));
      case kJobRecordJobKind:
        document_.jobKind = static_cast<const JobKindRecord&>(*record).kind;
        return true;
      default:  // 7, 8, 9, 10, 11, 15, 16, 17, 24
        return true;
    }
  }

  bool SelectEntry(const FeatureEntryRecord& record) {
    ReplaySlot& slot = slots_[level_];
    int count = document_.entries.Count();
    if (record.entryId == kDeletedEntryId) {
      if (previousId_ >= 0 && previousId_ < count) RemoveEntry(previousId_);
      slots_[level_] = ReplaySlot{};
    } else if (record.entryId < count) {
      // A reopened feature: its values and geometry follow again, complete.
      FeatureEntry& entry = document_.entries[record.entryId];
      if (record.typeField & kRevisitedBit) entry.typeField |= kRevisitedBit;
      ReleasePartsOf(record.entryId);
      entry.geometry.reset();
      entry.valueOffset = 0;
      slot = ReplaySlot{record.entryId, nullptr};
    } else {
      slot = ReplaySlot{};
      uint16_t typeIndex = record.typeField & kTypeIndexMask;
      if (typeIndex < document_.featureTypes.Count()) {
        FeatureEntry entry;
        entry.typeField = typeIndex;
        int index = document_.entries.Append(std::move(entry));
        if (index < 0) return false;
        slot.entry = index;
      }
    }
    previousId_ = record.entryId;
    if (observer_ != nullptr) {
      observer_->OnEntrySelected(slot.entry, slot.entry >= 0 && slot.entry == count);
    }
    return true;
  }

  bool AddVertex(ReplaySlot& slot, std::unique_ptr<VertexRecord> vertex) {
    if (slot.part != nullptr) return slot.part->AppendVertex(vertex->x, vertex->y);
    if (FeatureEntry* entry = EntryOf(slot)) {
      // A later point replaces an earlier one of the same entry.
      ReleasePartsOf(slot.entry);
      entry->geometry = std::move(vertex);
    }
    return true;
  }

  bool AddPart(ReplaySlot& slot, std::unique_ptr<LineGeometryRecord> part) {
    FeatureEntry* entry = EntryOf(slot);
    if (entry == nullptr) return true;
    LineGeometryRecord* added = part.get();
    if (!entry->geometry) {
      entry->geometry = std::move(part);
    } else if (entry->geometry->Kind() == kGeometryMultiPart) {
      if (static_cast<MultiPartGeometry&>(*entry->geometry).parts.Append(std::move(part)) < 0) {
        return false;
      }
    } else {
      ChargeRecordMemory(kDeviceMultiPartBytes);
      auto container = std::make_unique<MultiPartGeometry>();
      if (container->parts.Append(std::move(entry->geometry)) < 0 ||
          container->parts.Append(std::move(part)) < 0) {
        return false;
      }
      entry->geometry = std::move(container);
    }
    slot.part = added;
    return true;
  }

  JobDocument& document_;
  JobFileStream& stream_;
  JobLoadObserver* observer_;
  JobRecordScratch scratch_;
  ReplaySlot slots_[2];
  int level_ = 0;
  int previousId_ = -1;
  FeatureTypeRecord* currentType_ = nullptr;
};

// After a load the job must take new features, whatever the header said:
// room for 1000 more (65534 entries at most), never below the count.
void ReserveRoomForNewFeatures(JobDocument& document) {
  int count = document.entries.Count();
  int room = std::min<int>(count + JobDocument::kEntryStep, JobDocument::kEntryReserveLimit);
  if (room > count) document.entries.Reserve(uint16_t(room));
}

}  // namespace

bool LoadJobFile(JobDocument& document, JobFileStream& stream, bool withHeader,
                 JobLoadObserver* observer) {
  if (withHeader && !document.ReadHeader(stream)) return false;
  document.loadedLength = stream.ByteCount();
  auto replay = std::make_unique<Replay>(document, stream, observer);
  if (!replay->Run()) return false;
  ReserveRoomForNewFeatures(document);
  return true;
}

}  // namespace ostrel
