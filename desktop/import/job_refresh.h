// What the office changed, added or deleted in a job's GIS source since the
// job was imported, brought into the job on a device root without losing
// anything the crew did (job_import --refresh), so that a team can sync
// every day. Three sides to each value: the base the job carries (the
// source as imported, or as the last refresh brought it), the source now,
// and the crew's (the job's values as the device reads them back):
//
// - a field or geometry only the office changed is taken, and becomes the
//   base; what the crew changed stays the crew's;
// - a field or geometry both changed keeps the crew's value and its old
//   base (so that job_merge still sees the conflict) and is listed;
// - a feature the office added comes into the job; one the office deleted
//   goes, unless the crew changed it: then it stays and is listed; one the
//   crew deleted stays deleted (listed when the office changed it).
//
// The job's records are kept as the device wrote them, the crew's features
// and their positions untouched: a carried feature's import records are
// written again with what was taken, a feature the crew reopened gets its
// taken values once more at the end (as a reopening writes them), and what
// the office added or deleted is appended as the device appends features
// and deletions. The job is written under a temporary name, loaded back
// with the device's loader, and put in place only when whole and only if
// the job file is still as it was read; the root's lock is held throughout.
// When nothing changed, nothing is written.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::desktop {

struct RefreshedLayer {
  std::string layer;  // the source's
  int updated = 0;    // features with values or geometry taken
  int added = 0;
  int removed = 0;
};

struct RefreshReport {
  std::filesystem::path jobFile;
  std::vector<RefreshedLayer> layers;
  // What stays the crew's against the office's change, one a line
  // (layer, fid, field, the office's value, the crew's).
  std::vector<std::string> kept;
  bool written = false;  // false: the job had everything already
};

// Refreshes the job NAME.QVJ of the device root from the source it was
// imported from. False with the error when nothing was written.
bool RefreshJob(const std::filesystem::path& source, const std::filesystem::path& root, const std::string& jobName,
                RefreshReport& report, std::string& error);

}  // namespace ostrel::desktop
