// The crews' jobs merged back into the source they were imported from,
// feature by feature and field by field, with three sides to each value:
// the base (the source's value and geometry as imported, which the job
// carries: job_origin.h), the source now (the office's), and the job (the
// crew's, as the device reads it back).
//
// - What only the crew changed is written, the changed fields alone; what
//   only the office changed stays; what both changed alike stays.
// - A conflict is never settled: the same field or the geometry changed by
//   the office and the crew differently (or by two jobs of one run: the
//   first applies, the second conflicts), a feature the crew changed that
//   the office deleted, a feature the crew deleted that the office changed.
//   The source keeps its value; each conflict is listed.
// - A feature the crew deleted and the office left is deleted.
// - A feature the crew logged is inserted once: it is keyed by the job's
//   import key, its layer and the time it was first logged (merge_ledger.h),
//   and a key the source's ledger holds is not inserted again.
// - Features are found by their fid in the source, whatever its kind
//   (GeoPackage fids, Shapefile record numbers from 0, GeoJSON ids, a
//   database's primary key through OGR's fid). A Shapefile is opened so
//   that a deleted record keeps the numbers of the records after it.
//
// All or nothing per source: a source that takes transactions is written
// in one; any other is written into a new copy of its files that is put in
// place only when whole and only if the source's files are still as they
// were read (size, time and contents), else nothing is written.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::desktop {

struct MergeOptions {
  std::vector<std::string> layers;  // the source layers merged; empty: all
  bool dryRun = false;              // nothing written, what would be said
  // Called when a source without transactions has its new copy whole, just
  // before its files are checked and the copy put in their place (a test
  // changes the source there).
  std::function<void()> beforePutInPlace;
  // Called once a run, before its first write to the source, when what it
  // writes has been read (a test commits an office edit there).
  std::function<void()> beforeFirstWrite;
};

enum class ConflictKind {
  kBothChanged,        // the office and the crew changed it differently
  kEarlierJob,         // an earlier job of this run changed it differently
  kDeletedInOffice,    // the crew changed a feature the office deleted
  kChangedInOffice,    // the crew deleted a feature the office changed
};
const char* ConflictKindName(ConflictKind kind);

// The field names of a conflict that is not one field's.
inline constexpr const char* kGeometryName = "(geometry)";
inline constexpr const char* kFeatureName = "(feature)";

struct MergeConflict {
  std::string layer;
  int64_t fid = -1;
  std::string field;  // a field's name, kGeometryName or kFeatureName
  ConflictKind kind = ConflictKind::kBothChanged;
  // The values as texts (a geometry as WKT); none: null (or deleted).
  std::optional<std::string> base, source, fieldValue;
  std::string job;  // the job's file
  // Where to show it: the feature's geometry (the crew's where it has
  // one), as ISO WKB in the layer's coordinates; empty none.
  std::vector<unsigned char> wkb;
};

struct LayerMergeSummary {
  std::string layer;
  int updated = 0;         // features with fields or geometry written
  int inserted = 0;        // new features
  int deleted = 0;         // deleted as the crew did
  int conflicts = 0;       // values and features in conflict
  int alreadyMerged = 0;   // new features an earlier merge inserted
};

struct MergeReport {
  std::vector<LayerMergeSummary> layers;
  std::vector<MergeConflict> conflicts;
  // What the user should know (a value the merge cannot read, a field the
  // source no longer has), one a line.
  std::vector<std::string> notes;
  // Of each conflict's layer: its coordinate system (WKT, empty none).
  std::vector<std::pair<std::string, std::string>> layerSrs;
};

// Merges the jobs, in order, into the source. False with the error when
// nothing was written (a job or the source unreadable, a job not imported
// from a source, the source changed underneath, a write failed); true with
// the report otherwise, conflicts included.
bool MergeJobs(const std::filesystem::path& source, const std::vector<std::filesystem::path>& jobs,
               const MergeOptions& options, MergeReport& report, std::string& error);

// Writes the conflicts to OUT as a GeoPackage: a layer "<layer>_conflicts"
// per merged source layer (empty when it has none), in its coordinates,
// fields layer, fid, field, kind, base, source, field_value, job. OUT is
// replaced only when job_merge wrote it (its metadata says so); written
// under a temporary name. False with the error when nothing was written.
// Whether OUT may take the conflicts: none there, or one job_merge wrote;
// false with the error otherwise (checked before a merge writes anything).
bool ConflictsOutFree(const std::filesystem::path& out, std::string& error);
bool WriteConflicts(const MergeReport& report, const std::filesystem::path& out, std::string& error);

}  // namespace ostrel::desktop
