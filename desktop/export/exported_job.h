// A job file read for export, held as a value: the job engine's own model
// of it (a job document of its own, loaded by the program's job loader,
// session/job_files.h) and what the export adds per feature from the
// records the model does not keep: the logged positions' time and quality,
// the last offset, the parent of a nested feature, and the attribute values
// as the device reads them back.
//
// The file is opened once and read in one pass, where it lies: the values
// the device reads back from a feature's value offset are the value records
// that follow it there, which the pass keeps as it goes. Several jobs, of
// several roots, may be held at once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "desktop/export/job_origin.h"
#include "gis/job/job_document.h"
#include "gis/job/job_records.h"

namespace ostrel::desktop {

// The weakest correction among a feature's positions.
enum class FixMode { kAutonomous, kSbas, kDifferential };

// What the positions logged for one feature say about its quality.
struct PositionSummary {
  int count = 0;
  uint16_t firstWeek = 0;  // GPS time of the first position
  double firstSeconds = 0.0;
  double highestPdop = 0.0;
  int fewestSatellites = 0;
  FixMode weakestFix = FixMode::kDifferential;
};

struct ExportedFeature {
  const FeatureEntry* entry = nullptr;  // in the job document
  int parent = -1;                      // the entry index of the parent of a nested feature
  PositionSummary positions;
  // The start of the first logging period (used when no position was logged).
  std::optional<std::pair<uint16_t, double>> loggingStart;
  // The last offset recorded for the feature (point and grid features give
  // a bearing, lines and areas a side).
  std::optional<PointOffsetRecord> pointOffset;
  std::optional<LineOffsetRecord> lineOffset;
  // One value per definition of the type as the device reads them back (a
  // menu value as its item's text, a number, a text); a value missing, of
  // the wrong kind or a menu index outside the items is null.
  std::vector<std::optional<std::variant<std::string, double>>> values;
  // The values as the feature was first finished (for a feature job_import
  // wrote: as imported), read the same way.
  std::vector<std::optional<std::variant<std::string, double>>> firstValues;
  // What job_import brought with it (job_origin.h); not carried when the
  // feature was logged in the field.
  FeatureOrigin origin;

  // Its geometry was logged or offset in the field (positions or an offset
  // recorded for it).
  bool GeometryChanged() const { return positions.count > 0 || pointOffset || lineOffset; }
  // A carried feature whose values or geometry the field changed.
  bool ChangedSinceImport() const { return GeometryChanged() || values != firstValues; }
};

// A feature job_import carried that the crew deleted: its type and what it
// brought from the source.
struct RemovedFeature {
  int typeIndex = -1;
  FeatureOrigin origin;
};

class ExportedJob {
 public:
  ExportedJob() = default;
  ExportedJob(const ExportedJob&) = delete;
  ExportedJob& operator=(const ExportedJob&) = delete;

  // Reads the job file. On failure returns false with the error in `error`
  // and holds nothing: a folder, or a job that the job loader refuses,
  // gives the program's "Cannot open file" text with the reason.
  // A job that loads but does not hold what its own records promise is
  // read as far as it goes, and Missing() says what it lacks.
  bool Read(const std::filesystem::path& jobFile, std::string& error);

  // What the file promises and does not hold, one sentence each; empty for
  // a whole job:
  // - a damaged record (cut short, a wrong length or check sum): nothing
  //   after it is read, as on the device;
  // - fewer feature types than its header names;
  // - a feature the file ends inside: its entry record read and not its
  //   block record (its values and geometry are written when it is
  //   finished), or a line or area in which a nested feature was logged and
  //   which the file ends before selecting again;
  // - a finished feature with positions logged and no geometry after its
  //   block record (where its geometry is written).
  // A cut between two finished features leaves a whole job of fewer
  // features: nothing in the format tells it (the header's entry count is
  // the count when the job was made).
  const std::vector<std::string>& Missing() const { return missing_; }

  // The job file as given to Read.
  const std::filesystem::path& Source() const { return source_; }
  const JobDocument& Document() const { return document_; }
  const std::vector<ExportedFeature>& Features() const { return features_; }
  // The layers a job made by job_import came from; none for a job the
  // device made (or one whose import records are damaged, which Missing()
  // tells).
  const std::optional<JobOrigin>& Origin() const { return origin_; }
  // The carried features the crew deleted, in the order deleted (none for a
  // job the device made).
  const std::vector<RemovedFeature>& Removed() const { return removed_; }

 private:
  JobDocument document_;
  std::vector<ExportedFeature> features_;
  std::vector<std::string> missing_;
  std::optional<JobOrigin> origin_;
  std::vector<RemovedFeature> removed_;
  std::filesystem::path source_;
};

}  // namespace ostrel::desktop
