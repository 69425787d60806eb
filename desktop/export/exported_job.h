// A job file read for export: the job engine's own model of it (the global
// job document, loaded by the job loader) and what the export adds per
// feature from the records the model does not keep: the logged positions'
// time and quality, the last offset, the parent of a nested feature, and
// the attribute values read back as the device reads them.
//
// Reading uses the device's file layer: the job is copied onto a temporary
// device root of its own, so the program's stream, loader and value reader
// run on it unchanged.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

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
};

class ExportedJob {
 public:
  ExportedJob() = default;
  ExportedJob(const ExportedJob&) = delete;
  ExportedJob& operator=(const ExportedJob&) = delete;
  ~ExportedJob();

  // Reads the job file. On failure returns false with the error in `error`
  // and holds nothing: a job that the job loader refuses gives the
  // program's "Cannot open file" text with the reason, and so does a job
  // whose loader stops before its end (a cut or damaged record), since the
  // features behind it would be missing from the export.
  bool Read(const std::filesystem::path& jobFile, std::string& error);

  const JobDocument& Document() const;
  const std::vector<ExportedFeature>& Features() const { return features_; }

 private:
  std::vector<ExportedFeature> features_;
  std::filesystem::path root_;
};

}  // namespace ostrel::desktop
