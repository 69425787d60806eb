/*
 * Carries a feature of the open job from its first entry record to its finished geometry.
 * StartFeature opens a slot, BeginFeatureLogging starts its timing and first vertex,
 * LogFeatureVertex grows the geometry in memory, and FinishFeature writes it out and steps back to
 * the parent. The state lies in the job document, the job stream, JobState and one slot per
 * nesting level; functions without a level argument work on the slot at state.level. Functions
 * that change the job hold JobModelGuard and call one another under it, so the guard has to allow
 * nesting. A failed entry record or memory check leads to StopLogging.
 */
#include "gis/job/feature_engine.h"

#include <cfloat>
#include <cstdio>
#include <memory>
#include <utility>

#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/device/alarms.h"
#include "frame/device/device_power.h"
#include "frame/settings/settings_store.h"
#include "frame/window/main_window.h"
#include "frame/base/status_flags.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/data_storage_room.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_hooks.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"
#include "gis/job/logging_settings.h"
#include "gis/job/record_memory.h"
#include "gis/job/vertex_conversion.h"
#include "frame/device/map_refresh_flags.h"
#include "mapview/screen/map_update.h"
#include "navigation/fix/averaging_start_time.h"
#include "frame/time/gps_clock.h"

namespace ostrel {
namespace {

constexpr int32_t kNewFeatureReserve = 10000;  // bytes a new feature is expected to need
// The low-memory alarm warns while this much room above the reserve is left.
constexpr uint32_t kLowRoomMargin = 64000;
constexpr int32_t kBeepOnVertex = 2;  // BeeperMode bit

JobState& State() { return GetJobState(); }

// GPS time now less the start of a logging period, across week ends.
double SecondsSinceTimingStart(const FeatureTimingRecord& timing) {
  int16_t week = 0;
  float seconds = 0.0f;
  GetGpsTimeSeconds(week, seconds);
  // The week difference carries the sum over a week end: a start in week 100 at 604790 s and a
  // present time of week 101 at 5 s give 604800 + 5 - 604790 = 15 s.
  return (double(week) - double(timing.startWeek)) * kSecondsPerWeek + double(seconds) - double(timing.startSeconds);
}
// The slot follows state.level, so a reference taken before the level changes stays with the old
// slot, while a new call gives the other one.
OpenFeatureSlot& CurrentSlot() { return GetFeatureSlot(State().level); }

const FeatureTypeRecord* TypeOfEntry(const FeatureEntry* entry) {
  return entry != nullptr ? GetJobDocument().TypeOf(*entry) : nullptr;
}

// Grids count as point types here, so WriteFeatureTiming writes the point offset for them and
// GetFeatureOffsetRecord hands it out.
bool IsPointType(const FeatureTypeRecord* type) {
  return type != nullptr && (type->geometryKind == kFeaturePoint || type->IsGrid());
}

// Judges the declared type, while IsLineOrArea judges a geometry record, which may be null or a
// multi-part container.
bool IsLineOrAreaType(const FeatureTypeRecord* type) {
  return type != nullptr && !type->IsGrid() &&
         (type->geometryKind == kFeatureLine || type->geometryKind == kFeatureArea);
}

bool IsLineOrArea(const GeometryRecord* geometry) {
  return geometry != nullptr &&
         (geometry->Kind() == kGeometryLine || geometry->Kind() == kGeometryArea);
}

// The part new vertices go to: the geometry itself, or the last part of a
// multi-part geometry.
GeometryRecord* LastPart(GeometryRecord* geometry) {
  if (geometry == nullptr || geometry->Kind() != kGeometryMultiPart) return geometry;
  auto& parts = static_cast<MultiPartGeometry&>(*geometry).parts;
  return parts.IsEmpty() ? nullptr : parts.Back().get();
}

bool WriteRecord(const JobRecord& record) { return WriteJobRecord(record, GetJobStream()); }

bool WriteEntryRecord(uint16_t id, uint16_t typeField) {
  FeatureEntryRecord record;
  record.entryId = id;
  record.typeField = typeField;
  return WriteRecord(record);
}

// The failure path of the memory check, also taken when a record cannot be
// written: logging stops until the job is closed.
void StopLogging() {
  // Closing the timing still writes its record. The flag set below then makes BeginFeatureLogging,
  // ResumeFeature and the CanStart and CanRepeat queries refuse.
  CloseFeatureTiming();
  SetOutOfMemoryAlarm(true);
  State().loggingStopped = 1;
  RefreshLoggingHint();
}

// A line or area part of the kind of `like`, charged as the device would.
std::unique_ptr<LineGeometryRecord> NewPartLike(const GeometryRecord& like) {
  if (like.Kind() == kGeometryArea) {
    ChargeRecordMemory(kDeviceAreaGeometryBytes);
    return std::make_unique<AreaGeometryRecord>();
  }
  ChargeRecordMemory(kDeviceLineGeometryBytes);
  return std::make_unique<LineGeometryRecord>();
}

// The entry's full part continues in a new part that starts with the old
// part's last vertex; the entry's geometry becomes a multi-part container
// when it is not one yet. Null when the model cannot take another part.
LineGeometryRecord* StartNextPart(FeatureEntry& entry, const LineGeometryRecord& full) {
  if (entry.geometry->Kind() != kGeometryMultiPart) {
    auto container = std::make_unique<MultiPartGeometry>();
    // Room first: the old geometry is moved in and must never be dropped.
    if (!container->parts.Reserve(container->parts.Step())) return nullptr;
    ChargeRecordMemory(kDeviceMultiPartBytes);
    // Only the owning pointer moves, so `full` still refers to a living record and its last vertex
    // can be read below.
    container->parts.Append(std::move(entry.geometry));
    entry.geometry = std::move(container);
  }
  std::unique_ptr<LineGeometryRecord> part = NewPartLike(full);
  // Both parts hold this vertex, so the line has no gap: a part ending at (5, 7) is followed by
  // one that starts at (5, 7).
  if (!full.vertices.IsEmpty()) part->AppendVertex(full.vertices.Back().x, full.vertices.Back().y);
  LineGeometryRecord* added = part.get();
  auto& parts = static_cast<MultiPartGeometry&>(*entry.geometry).parts;
  return parts.Append(std::move(part)) >= 0 ? added : nullptr;
}

bool WriteGeometry(const GeometryRecord& geometry) {
  if (geometry.Kind() != kGeometryMultiPart) return WriteRecord(geometry);
  bool ok = true;
  for (const auto& part : static_cast<const MultiPartGeometry&>(geometry).parts) {
    // The write stands left of `&& ok` so that the remaining parts are still written after one has
    // failed.
    ok = WriteRecord(*part) && ok;
  }
  return ok;
}

// Only a point takes its position here; lines and areas start empty and the caller appends the
// first vertex. Null for a grid or an unknown kind.
std::unique_ptr<GeometryRecord> NewGeometryFor(const FeatureTypeRecord& type, Vertex at) {
  if (type.IsGrid()) return nullptr;
  switch (type.geometryKind) {
    case kFeaturePoint:
      ChargeRecordMemory(kDeviceVertexRecordBytes);
      return std::make_unique<VertexRecord>(at.x, at.y);
    case kFeatureLine:
      ChargeRecordMemory(kDeviceLineGeometryBytes);
      return std::make_unique<LineGeometryRecord>();
    case kFeatureArea:
      ChargeRecordMemory(kDeviceAreaGeometryBytes);
      return std::make_unique<AreaGeometryRecord>();
    default:
      return nullptr;
  }
}

// Fresh slot contents for an entry: defaults or the given values, zero
// offsets, no measure, not logging.
void OpenSlotFor(OpenFeatureSlot& slot, FeatureEntry& entry) {
  slot.Reset();
  slot.entry = &entry;
}

void MakeDefaultValues(OpenFeatureSlot& slot, const FeatureTypeRecord& type) {
  slot.values.Clear();
  FitValuesToDefinitions(type, slot.values);
}

// An entry was removed from the entry array at `index`: references to it
// are cleared, references to later entries follow them down by one.
void FollowRemovedEntry(int index) {
  // Callers run this before RemoveAt, while the pointers still name their own entries. With index
  // 3 removed, a pointer to entry 3 becomes null and one to entry 5 steps back to entry 4, which
  // is where that entry will lie after the removal.
  JobState& state = State();
  const JobDocument& document = GetJobDocument();
  auto follow = [&](FeatureEntry*& pointer) {
    int at = pointer != nullptr ? document.IndexOfFeatureEntry(pointer) : -1;
    if (at == index) pointer = nullptr;
    else if (at > index) --pointer;
  };
  auto followIndex = [&](int32_t& value) {
    // A value of -1 stays as it is, because index is not negative here.
    if (value == index) value = -1;
    else if (value > index) --value;
  };
  follow(state.pickedFeature);
  follow(state.gotoFeature);
  follow(state.editedFeature);
  follow(state.lastDoneFeature);
  for (int level = 0; level < kNestingLevels; ++level) follow(GetFeatureSlot(level).entry);
  followIndex(state.pickedFeatureIndex);
  followIndex(state.gridCursor);
  if (state.gridPointCount > 0) {
    // With the grid at entries 10 to 13, removing entry 8 moves its start to 9, removing 12 ends
    // the grid, and removing 14 changes nothing.
    if (index < state.firstGridPoint) {
      --state.firstGridPoint;
    } else if (index < state.firstGridPoint + state.gridPointCount) {
      // The grid lost a point: its rows and columns no longer hold.
      state.gridPointCount = 0;
    }
  }
}

}  // namespace

// On success the entry record is written and the slot holds default values, but logging is still
// off until BeginFeatureLogging. A failed memory check also stops logging for the job, not just
// this start.
bool StartFeature(int typeIndex, bool nested) {
  JobModelGuard lock;
  JobState& state = State();
  JobDocument& document = GetJobDocument();
  if (!CheckJobMemory(true) || !GetJobStream().IsOpen()) return false;
  if (typeIndex < 0 || typeIndex >= document.featureTypes.Count()) return false;
  const FeatureTypeRecord& type = *document.featureTypes[size_t(typeIndex)];
  if (!type.IsLoggable()) return false;
  FeatureEntry added;
  added.typeField = uint16_t(typeIndex);
  int index = document.entries.Append(std::move(added));
  if (index < 0) return false;
  state.returnedToParent = 0;
  // The level rises only from 0 to 1, and only over an open parent; otherwise the feature takes
  // the current slot.
  if (nested && state.level == 0 && GetFeatureSlot(0).entry != nullptr) state.level = 1;
  OpenFeatureSlot& slot = CurrentSlot();
  OpenSlotFor(slot, document.entries[size_t(index)]);
  MakeDefaultValues(slot, type);
  // Points and grids get no measure, so users of the slot test the pointer first.
  if (IsLineOrAreaType(&type)) slot.measure = std::make_unique<MeasureAccumulator>();
  ++state.changeCount;
  if (!WriteEntryRecord(uint16_t(index), uint16_t(typeIndex))) {
    // Nothing of this feature reached the file: it must not exist in memory.
    slot.Reset();
    FollowRemovedEntry(index);
    document.entries.RemoveAt(uint16_t(index));
    // Going back a level before StopLogging makes the parent's slot current, so it is the parent's
    // running timing that gets closed and written.
    if (state.level > 0 && GetFeatureSlot(state.level).entry == nullptr) --state.level;
    StopLogging();
    return false;
  }
  RefreshLoggingHint();
  // A grid leaves featureLogged untouched, so starting one does not by itself let CanRepeatFeature
  // succeed.
  if (type.IsGrid()) return true;
  state.featureLogged = 1;
  slot.newFeature = 1;
  return true;
}

bool BeginFeatureLogging() {
  JobModelGuard lock;
  JobState& state = State();
  OpenFeatureSlot& slot = CurrentSlot();
  if (slot.entry == nullptr || state.loggingStopped) return false;
  state.fixCounter = 0;
  // No finite distance exceeds DBL_MAX, so the accumulated distance starts out at least as large
  // as any finite interval.
  state.accumulatedDistance = DBL_MAX;
  state.previousX = state.previousY = state.previousZ = 0.0;
  WriteSetting(setting::TrackMode, int32_t(0));
  WriteSetting(setting::SavedTrackMode, int32_t(0));
  StartFeatureTiming(state.level);
  AddFirstFeatureVertex(state.level);
  slot.positionLogged = 0;
  // Raised after the timing has its start, because CloseFeatureTiming and the occupation time use
  // that start once this flag is set.
  slot.logging = 1;
  RefreshLoggingHint();
  return true;
}

// Creates the geometry if the entry has none. Without a fix nothing is created, and
// LogFeatureVertex does not make up for it: it returns while the geometry is missing, and
// FinishFeature then reports false. An existing point keeps its position, while an existing line
// or area gets one more vertex.
void AddFirstFeatureVertex(int level) {
  JobModelGuard lock;
  OpenFeatureSlot& slot = GetFeatureSlot(level);
  const FeatureTypeRecord* type = TypeOfEntry(slot.entry);
  PositionFix fix;
  FixHeader header;
  if (type == nullptr || GetCurrentFix(fix, header) == 0) return;
  Vertex at = PositionToVertex(fix.latitude, fix.longitude);
  FeatureEntry& entry = *slot.entry;
  if (!entry.geometry) entry.geometry = NewGeometryFor(*type, at);
  GeometryRecord* part = LastPart(entry.geometry.get());
  if (IsLineOrArea(part)) {
    auto& line = static_cast<LineGeometryRecord&>(*part);
    line.AppendVertex(at.x, at.y);
    // Started only by the first vertex of a part, so adding to existing vertices does not reset
    // the measure.
    if (slot.measure && line.vertices.Count() == 1) slot.measure->Start(fix);
  }
  PostVertexLogged(nullptr);
}

void LogFeatureVertex(int level) {
  JobModelGuard lock;
  OpenFeatureSlot& slot = GetFeatureSlot(level);
  if (slot.entry == nullptr) return;
  FeatureEntry& entry = *slot.entry;
  GeometryRecord* part = LastPart(entry.geometry.get());
  PositionFix fix;
  FixHeader header;
  if (part == nullptr || GetCurrentFix(fix, header) == 0) return;
  Vertex at = PositionToVertex(fix.latitude, fix.longitude);
  LoggedVertex replaced{};
  bool hasReplaced = false;
  // A point holds one position, so a later fix overwrites the earlier one.
  if (part->Kind() == kGeometryPoint) {
    auto& point = static_cast<VertexRecord&>(*part);
    point.x = at.x;
    point.y = at.y;
  } else if (IsLineOrArea(part)) {
    auto* line = static_cast<LineGeometryRecord*>(part);
    const VertexArray& vertices = line->vertices;
    // The part is left one vertex short of its capacity: with a capacity of 100, the part is
    // continued once it holds 99. The free place is there for the closing vertex that
    // CloseLineAreaMeasure appends to an area.
    if (vertices.Capacity() >= 1 && vertices.Count() >= vertices.Capacity() - 1) {
      line = StartNextPart(entry, *line);
      if (line == nullptr) return;
    }
    // A negative averaging start time adds a vertex; otherwise the last vertex moves to the new
    // position. An empty part has nothing to move, so it gets a vertex in both cases.
    if (GetAveragingStartTime() < 0 || line->vertices.IsEmpty()) {
      line->AppendVertex(at.x, at.y);
    } else {
      // The old position is passed on only when a segment led to it, which takes two vertices.
      if (line->vertices.Count() >= 2) {
        replaced = LoggedVertex{line->vertices.Back().x, line->vertices.Back().y};
        hasReplaced = true;
      }
      line->ReplaceLastVertex(at.x, at.y);
    }
    // A vertex appended to a continued part is its second, after the copied one, so it goes to Add
    // and the measure runs on across parts. The current part therefore carries the running total,
    // not its own share.
    if (slot.measure) {
      if (line->vertices.Count() == 1) {
        slot.measure->Start(fix);
      } else {
        slot.measure->Add(fix);
      }
      line->length = slot.measure->length;
      if (line->Kind() == kGeometryArea) static_cast<AreaGeometryRecord*>(line)->area = slot.measure->area;
    }
  } else {
    return;
  }
  // Bit test, not a comparison: modes 2 and 3 beep, modes 0 and 1 do not.
  if (ReadSetting(setting::BeeperMode) & kBeepOnVertex) WarningBeep();
  PostVertexLogged(hasReplaced ? &replaced : nullptr);
}

// Only sets the start in memory; the record is written by WriteFeatureTiming when the period ends.
void StartFeatureTiming(int level) {
  JobModelGuard lock;
  FeatureTimingRecord& timing = GetFeatureSlot(level).timing;
  int16_t week = 0;
  float seconds = 0.0f;
  GetGpsTimeSeconds(week, seconds);
  timing.startWeek = uint16_t(week);
  timing.startSeconds = seconds;
  timing.flags = 0;
}

// Does nothing when the current slot is not logging, so callers may close again without writing a
// second timing record.
void CloseFeatureTiming() {
  JobModelGuard lock;
  OpenFeatureSlot& slot = CurrentSlot();
  if (slot.entry == nullptr || !slot.logging) return;
  WriteFeatureTiming(State().level);
  slot.logging = 0;
  RefreshLoggingHint();
}

void WriteFeatureTiming(int level) {
  JobModelGuard lock;
  OpenFeatureSlot& slot = GetFeatureSlot(level);
  FeatureTimingRecord& timing = slot.timing;
  timing.elapsedSeconds = SecondsSinceTimingStart(timing);
  LogInterval interval = ReadLogInterval();
  timing.intervalType = interval.type;
  timing.intervalValue = interval.value;
  WriteRecord(timing);
  // An offset record follows the timing record only when one of its parts is nonzero. An entry
  // without a known type falls to the line offset.
  if (IsPointType(TypeOfEntry(slot.entry))) {
    if (slot.pointOffset.horizontal != 0.0 || slot.pointOffset.vertical != 0.0) WriteRecord(slot.pointOffset);
  } else if (slot.lineOffset.horizontal != 0.0 || slot.lineOffset.vertical != 0.0) {
    WriteRecord(slot.lineOffset);
  }
}

// Closes the current feature in a fixed order: timing, attribute values, final measure, geometry.
// With keep set, the flush here and the redraw in CloseLineAreaMeasure are left out. A failed step
// does not end the sequence, so the slot is released in every case.
bool FinishFeature(bool keep) {
  JobModelGuard lock;
  JobState& state = State();
  JobFileStream& stream = GetJobStream();
  OpenFeatureSlot& slot = CurrentSlot();
  FeatureEntry* entry = slot.entry;
  bool ok = true;
  CloseFeatureTiming();
  if (entry != nullptr) ok = WriteFeatureAttributeValues() && ok;
  // Must come before WriteGeometry, so that the record written holds the closing vertex and the
  // final length and area.
  CloseLineAreaMeasure(keep);
  if (entry != nullptr && entry->geometry) {
    ok = WriteGeometry(*entry->geometry) && ok;
    if (entry->IsRevisited()) RequestMapRefresh(kMapRefreshFull);
  }
  if (!keep && stream.IsOpen()) ok = stream.Flush() && ok;
  // Catches failed writes whose results were not passed up, such as those of the timing and offset
  // records.
  if (entry != nullptr && stream.Error() != 0) ok = false;
  // A feature without a position (no fix to start it) is written as far as
  // it goes but is not reported as logged.
  const bool positioned = entry == nullptr || entry->geometry != nullptr;
  slot.Reset();
  if (state.level > 0) {
    --state.level;
    state.returnedToParent = 1;
  }
  state.editedFeature = nullptr;
  // The level has already dropped, so this is the parent after a nested feature. Its entry record
  // is written again to stand before whatever is logged for it next. At level 0 the slot was just
  // reset and nothing is written.
  if (FeatureEntry* parent = CurrentSlot().entry) {
    int index = GetJobDocument().IndexOfFeatureEntry(parent);
    ok = WriteEntryRecord(uint16_t(index), parent->typeField) && ok;
  }
  // Left until the slot is released and the level restored, so that StopLogging acts on the
  // parent's slot and not on the finished feature's.
  if (!ok) StopLogging();
  RefreshLoggingHint();
  return ok && positioned;
}

// Acts on areas alone; a line returns at once, its length having been updated with its vertices.
void CloseLineAreaMeasure(bool keep) {
  JobModelGuard lock;
  OpenFeatureSlot& slot = CurrentSlot();
  const FeatureTypeRecord* type = TypeOfEntry(slot.entry);
  if (type == nullptr || type->IsGrid() || type->geometryKind != kFeatureArea || !slot.entry->geometry ||
      !slot.measure) {
    return;
  }
  GeometryRecord& geometry = *slot.entry->geometry;
  GeometryRecord* last = LastPart(&geometry);
  if (geometry.Kind() == kGeometryArea) {
    auto& area = static_cast<AreaGeometryRecord&>(geometry);
    // Closes the ring by repeating the first vertex: (0, 0), (10, 0), (10, 10) gets a fourth
    // vertex at (0, 0).
    if (!area.vertices.IsEmpty()) area.AppendVertex(area.vertices[0].x, area.vertices[0].y);
  } else if (geometry.Kind() == kGeometryMultiPart) {
    auto& parts = static_cast<MultiPartGeometry&>(geometry).parts;
    GeometryRecord* first = parts.IsEmpty() ? nullptr : parts[0].get();
    // The ring runs over all parts, so the last part must end at the first part's first vertex;
    // its own first vertex is just the point where it took over.
    if (first != nullptr && first->Kind() == kGeometryArea && last->Kind() == kGeometryArea) {
      auto& firstArea = static_cast<AreaGeometryRecord&>(*first);
      if (!firstArea.vertices.IsEmpty()) {
        static_cast<AreaGeometryRecord*>(last)->AppendVertex(firstArea.vertices[0].x, firstArea.vertices[0].y);
      }
    }
  }
  // Closed before length and area are read, so that the part gets the figures of the closed ring.
  slot.measure->Close();
  if (IsLineOrArea(last)) {
    auto* part = static_cast<LineGeometryRecord*>(last);
    part->length = slot.measure->length;
    if (part->Kind() == kGeometryArea) static_cast<AreaGeometryRecord*>(part)->area = slot.measure->area;
  }
  if (!keep) {
    // The hook may be unset, so it is tested before the call.
    if (auto draw = GetJobHooks().drawOpenFeatureProgress) draw();
    FlushMapLayers();
  }
}

// Reopens an entry of the document in the current slot without starting to log. An entry that is
// not in the array, or has no type, is refused before the slot is touched.
bool ResumeFeature(FeatureEntry* entry) {
  JobModelGuard lock;
  JobState& state = State();
  JobDocument& document = GetJobDocument();
  if (state.loggingStopped || !GetJobStream().IsOpen()) return false;
  int index = document.IndexOfFeatureEntry(entry);
  const FeatureTypeRecord* type = TypeOfEntry(entry);
  if (index < 0 || type == nullptr) return false;
  OpenFeatureSlot& slot = CurrentSlot();
  OpenSlotFor(slot, *entry);
  LoadFeatureAttributeValues(entry, slot.values);
  // Run after the stored values are loaded, so that the list matches the type's definitions even
  // if what was read does not.
  FitValuesToDefinitions(*type, slot.values);
  // Set before the entry record is written, so the file carries the bit too; FinishFeature later
  // reads it to ask for a full map refresh.
  entry->typeField |= kRevisitedBit;
  ++state.changeCount;
  if (!WriteEntryRecord(uint16_t(index), entry->typeField)) {
    slot.Reset();
    StopLogging();
    return false;
  }
  RefreshLoggingHint();
  return true;
}

// Deletes the feature open in the current slot, not a finished one. The deletion record goes out
// first, then the feature is finished as usual, and only then does its entry leave the array.
void DeleteLastFeature() {
  JobModelGuard lock;
  FeatureEntry* entry = CurrentSlot().entry;
  if (entry == nullptr) return;
  int index = GetJobDocument().IndexOfFeatureEntry(entry);
  WriteEntryRecord(kDeletedEntryId, entry->TypeIndex());
  FinishFeature(false);
  // FinishFeature sets this after a nested feature; cleared here, so that RepeatLastFeature does
  // not treat the deletion as a child just logged.
  State().returnedToParent = 0;
  if (index < 0) return;
  FollowRemovedEntry(index);
  GetJobDocument().entries.RemoveAt(uint16_t(index));
  ++State().changeCount;
}

// Starts a feature of the same type and values as the newest entry. If a nested feature was just
// finished, its parent stays open and the new feature is nested again: a point logged on a road is
// followed by another point on that road. Otherwise the open feature is finished first.
void RepeatLastFeature() {
  JobModelGuard lock;
  JobState& state = State();
  JobDocument& document = GetJobDocument();
  if (document.entries.IsEmpty()) return;
  if (!state.returnedToParent && CurrentSlot().entry != nullptr) FinishFeature(false);
  // The parent that stays open may still be logging; its timing is closed before the child begins.
  if (IsAnyFeatureLogging()) CloseFeatureTiming();
  const FeatureEntry& last = document.entries.Back();
  uint16_t typeIndex = last.TypeIndex();
  // A copy: starting the new feature may replace the list the values are in.
  AttributeValueList values(16);
  CloneValues(GetFeatureAttributeValues(&last), values);
  if (!StartFeature(typeIndex, state.returnedToParent != 0)) return;
  // StartFeature filled the slot with defaults, so the copied values have to go in after it.
  CopyValuesByKind(values, CurrentSlot().values);
  BeginFeatureLogging();
}

FeatureEntry* GetOpenFeature() {
  JobModelGuard lock;
  return CurrentSlot().entry;
}

int32_t GetOpenFeatureOccupationSeconds() {
  JobModelGuard lock;
  const OpenFeatureSlot& slot = CurrentSlot();
  if (slot.entry == nullptr || !slot.logging) return 0;
  const double elapsed = SecondsSinceTimingStart(slot.timing);
  // Gives 0 when the clock stands before the start, and for a NaN, which a plain `elapsed <= 0.0`
  // would let through.
  if (!(elapsed > 0.0)) return 0;
  // Capped before the cast, because converting a double beyond the int32_t range is undefined.
  return elapsed >= double(INT32_MAX) ? INT32_MAX : int32_t(elapsed);
}

bool IsFeatureLoggingActive() {
  JobModelGuard lock;
  return CurrentSlot().entry != nullptr && CurrentSlot().logging;
}

bool HasFeaturePositionLogged() {
  JobModelGuard lock;
  return CurrentSlot().positionLogged != 0;
}

bool IsNewFeatureOpen() {
  JobModelGuard lock;
  return CurrentSlot().entry != nullptr && CurrentSlot().newFeature;
}

bool IsNestedFeatureOpen() {
  JobModelGuard lock;
  return State().level == 1 && GetFeatureSlot(1).entry != nullptr;
}

// Looks at the parent as well as the nested feature, unlike IsFeatureLoggingActive, which asks the
// current slot alone.
bool IsAnyFeatureLogging() {
  JobModelGuard lock;
  for (int level = 0; level <= State().level && level < kNestingLevels; ++level) {
    const OpenFeatureSlot& slot = GetFeatureSlot(level);
    if (slot.entry != nullptr && slot.logging) return true;
  }
  return false;
}

// Level 0 is required, so nesting goes one deep, and the parent must be a line or an area.
bool CanStartNestedFeature() {
  JobModelGuard lock;
  const JobState& state = State();
  return !state.loggingStopped && state.level == 0 && IsLineOrAreaType(TypeOfEntry(CurrentSlot().entry));
}

bool CanRepeatFeature() {
  JobModelGuard lock;
  const JobState& state = State();
  return !state.loggingStopped && !GetJobDocument().entries.IsEmpty() && state.featureLogged;
}

// Points into the slot, so what the caller sets there is written with the next timing record; do
// not keep the pointer past the feature.
JobRecord* GetFeatureOffsetRecord() {
  JobModelGuard lock;
  OpenFeatureSlot& slot = CurrentSlot();
  if (slot.entry == nullptr) return nullptr;
  if (IsPointType(TypeOfEntry(slot.entry))) return &slot.pointOffset;
  return &slot.lineOffset;
}

// More than a query: a failed check stops logging, and a tight one raises the low-memory alarm yet
// still returns true.
bool CheckJobMemory(bool newFeature) {
  JobModelGuard lock;
  const int32_t extra = newFeature ? kNewFeatureReserve : 0;
  const int64_t memory = int64_t(RecordMemoryCounter()) + extra;
  // A new feature asks the medium afresh, while checks during logging accept the cached figure.
  const uint64_t freeBytes = DataStorageFreeBytes(newFeature);
  // The job's records, those its Done writes among them, fit above the reserve.
  const uint64_t needed = DataStorageRoomToKeep(uint64_t(extra));
  const JobDocument& document = GetJobDocument();
  bool passes = memory < kRecordMemoryLimit && freeBytes >= needed && GetJobStream().Error() == 0 &&
                !(newFeature && document.entries.IsFull());
  if (passes) {
    // For a new feature, memory already includes the 10000 expected bytes, so the warning comes
    // when the counter is within 20000 of the limit; during logging it comes within 10000.
    if (memory + kNewFeatureReserve >= kRecordMemoryLimit || freeBytes < uint64_t(kDataStorageReserve) + kLowRoomMargin ||
        freeBytes <= needed + kNewFeatureReserve) {
      SetLowMemoryAlarm(true);
    }
    return true;
  }
  StopLogging();
  return false;
}

void ForgetStorageSpace() { ForgetDataStorageFreeBytes(); }

void ClearMemoryAlarms() {
  SetLowMemoryAlarm(false);
  SetOutOfMemoryAlarm(false);
}

// Needs both the status flag and a current fix; otherwise both texts become "--". Seven satellites
// with SBAS in use read "7 W", and a PDOP of 2.34 reads "2.3".
bool FormatPdopAndSatellites(std::string& satellites, std::string& pdop) {
  PositionFix fix;
  FixHeader header;
  if ((StatusFlags().load() & kStatusReceiverFix) == 0 || GetCurrentFix(fix, header) == 0) {
    satellites = "--";
    pdop = "--";
    return false;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", double(fix.pdop));
  pdop = text;
  std::snprintf(text, sizeof text, "%d", int(fix.satellitesUsed));
  satellites = text;
  if (fix.sbas) satellites += " W";
  return true;
}

}  // namespace ostrel
