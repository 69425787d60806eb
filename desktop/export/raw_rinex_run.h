// raw_to_rinex's run over its raw files (docs/raw_to_rinex.md): every file
// read and checked before anything is written (the epochs are made as they
// are written, of a file that read whole); outputs named beside each
// raw file (or in one folder), apart when two raw files share a name; an
// output name held by a file the tool did not write stops the run, an
// earlier conversion of its own is replaced; each output written under its
// temporary name (desktop/common/part_files.h) and renamed when whole, such
// names left by a killed run removed first; a summary of what each output
// holds.
//
// Every message is a whole line for standard error, "raw_to_rinex: ...",
// naming the paths as given and never a temporary name.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/export/raw_rinex.h"

namespace ostrel::desktop {

// One raw file's conversion and where it goes. The file's bytes stay with
// it: the observation file's epochs are made of them again as they are
// written.
struct RinexJob {
  std::filesystem::path raw;
  std::filesystem::path observation, navigation;
  bool replaces = false;  // an earlier conversion of the tool is there
  std::string bytes;
  RinexConversion result;  // the observation text holds its header
};

// The raw-data files a job file stands for: NAME.R00 .. NAME.R99 beside it,
// any case, in name order.
std::vector<std::filesystem::path> JobRawFiles(const std::filesystem::path& job);

// Reads and checks each raw file (one given twice, or also through its
// job, once) with all it converts to but the epochs, and names its outputs
// in outFolder (empty: beside it). False
// at the first file that cannot be read or is refused, with its message.
// Messages of outputs named apart go to notes.
bool ConvertRawFiles(const std::vector<std::filesystem::path>& raws, const std::filesystem::path& outFolder,
                     const std::string& runDate, std::vector<RinexJob>& jobs, std::vector<std::string>& notes,
                     std::string& error);

// Marks the outputs that replace an earlier conversion of the tool; the
// message of the first output name held by any other file, empty when none.
std::string CheckOutputNames(std::vector<RinexJob>& jobs);

// Writes a job's outputs (what a killed run left of them removed first);
// the message of a failure, empty when both are in place.
std::string WriteRinexJob(const RinexJob& job);

// What the job's conversion mended, as message lines, and the summary of its
// outputs for standard output ("o/X.obs: 3 epochs, 4 satellites (G03 ...),
// ... to ...", "o/X.nav: 2 ephemerides, ionosphere parameters").
std::vector<std::string> RinexJobWarnings(const RinexJob& job);
std::string RinexJobSummary(const RinexJob& job);

// The run's date for "PGM / RUN BY / DATE": "yyyymmdd hhmmss UTC", now.
std::string RinexRunDate();

}  // namespace ostrel::desktop
