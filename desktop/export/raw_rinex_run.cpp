/*
 * Takes a list of raw-data files to RINEX files on disk, in stages that share the RinexJob
 * entries. ConvertRawFiles reads and scans each input and settles its output names,
 * CheckOutputNames then refuses to touch a file some other program made, and only WriteRinexJob
 * changes the disk. The raw bytes stay in the job between these stages, because the epochs are
 * made from them a second time while the observation file is written. The summary reads the
 * replaces flag, so it tells the truth only after CheckOutputNames has run.
 */
#include "desktop/export/raw_rinex_run.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include "desktop/common/counted_words.h"
#include "desktop/common/part_files.h"
#include "desktop/export/rinex_fields.h"

namespace ostrel::desktop {
namespace {

namespace fs = std::filesystem;

constexpr char kMessage[] = "raw_to_rinex: ";

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char holds for bytes above 127, hence
  // the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// ".R00" .. ".R99", any case.
bool IsRawExtension(const std::string& extension) {
  const std::string ext = Lower(extension);
  // A path's non-empty extension starts with its dot, so ext[0] needs no test: ".R07" becomes
  // ".r07" and passes, ".RAW" fails at the digits.
  return ext.size() == 4 && ext[1] == 'r' && std::isdigit(static_cast<unsigned char>(ext[2])) &&
         std::isdigit(static_cast<unsigned char>(ext[3]));
}

// The bytes of an input file; false with the reason in error.
bool ReadInput(const fs::path& path, std::string& bytes, std::string& error) {
  std::error_code code;
  // Other failures, such as a folder that may not be entered, fall through to fopen, whose errno
  // gives the reason.
  const fs::file_status status = fs::status(path, code);
  if (status.type() == fs::file_type::not_found) {
    error = "no such file";
    return false;
  }
  // Told apart here because fopen can succeed on a folder under Linux, and the failure would then
  // show only at the first read.
  if (status.type() == fs::file_type::directory) {
    error = "a folder, not a raw-data file (give its raw files NAME.R00 ... or its job file NAME.QVJ)";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  // Read at once into room for the whole file (more comes in pieces, when
  // it grew meanwhile).
  bytes.clear();
  std::error_code sizeError;
  const uintmax_t size = fs::file_size(path, sizeError);
  // Without a size (a pipe, for instance) bytes stays empty and the loop below reads everything.
  if (!sizeError) {
    bytes.resize(size_t(size));
    // The second resize cuts bytes to what was really read; a file that shrank would otherwise end
    // in zero bytes.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  }
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  // Kept before fclose, which may change errno.
  const int readError = errno;
  std::fclose(file);
  if (failed) error = std::string("cannot read it: ") + std::strerror(readError);
  return !failed;
}

// The comparable form of an output's path (its folder made absolute).
fs::path Comparable(const fs::path& path) {
  std::error_code error;
  // Works for a folder that does not exist yet: the part that exists has its links resolved, the
  // rest is only normalized. So "out/../out" and "out" compare equal.
  const fs::path folder = fs::weakly_canonical(fs::absolute(path.parent_path(), error), error);
  return folder / path.filename();
}

// Names the job's outputs in folder: NAME_EXT, or NAME_EXT_2 and on when
// an earlier job's observation file has that name (the note says so).
void NameOutputs(RinexJob& job, const fs::path& folder, const std::vector<RinexJob>& earlier,
                 std::vector<std::string>& notes) {
  std::string base = job.raw.filename().string();
  // The extension stays in the name, so SITE.R00 and SITE.R01 give SITE_R00 and SITE_R01 and do
  // not clash.
  std::replace(base.begin(), base.end(), '.', '_');
  const RinexJob* taken = nullptr;
  std::string name = base;
  for (int n = 2;; ++n) {
    const fs::path observation = Comparable(folder / (name + ".obs"));
    // Comparing observation names is enough, as the navigation file shares the same stem.
    const auto first = std::find_if(earlier.begin(), earlier.end(),
                                    [&](const RinexJob& j) { return Comparable(j.observation) == observation; });
    if (first == earlier.end()) break;
    // Only the first clash is kept, so the note names the job that holds the plain name even when
    // _2 was taken as well.
    if (taken == nullptr) taken = &*first;
    name = base + "_" + std::to_string(n);
  }
  if (taken != nullptr)
    notes.push_back(kMessage + job.raw.string() + ": written as " + name + ".obs, since " + taken->raw.string() +
                    " has the same name");
  job.observation = folder / (name + ".obs");
  job.navigation = folder / (name + ".nav");
}

// Whether path holds an earlier output of this tool: a RINEX header whose
// program field (the second line's first 20 columns) names it.
bool WrittenByThisTool(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  // Room for two lines of 80 columns with their line ends.
  char head[2 * 82] = {};
  const size_t n = std::fread(head, 1, sizeof head - 1, file);
  std::fclose(file);
  const std::string text(head, n);
  const size_t second = text.find('\n');
  std::string program;
  rinex::AppendPadded(program, rinex::kProgramName, 20);
  // Two full lines are 80 + 1 + 80 = 161 characters. Testing that and the line end at 80 first
  // keeps the compare offsets inside the text, where a start beyond its end would throw.
  return n >= 161 && second == 80 && text.compare(60, 20, "RINEX VERSION / TYPE") == 0 &&
         text.compare(second + 1, 20, program) == 0 && text.compare(second + 61, 19, "PGM / RUN BY / DATE") == 0;
}

using PieceWriter = std::function<bool(std::string_view)>;

// The observation file: its header, then the epochs made of the raw file
// again, handed on in pieces of about a quarter of a megabyte.
bool WriteObservation(const RinexJob& job, const PieceWriter& piece) {
  constexpr size_t kPiece = 256 * 1024;
  std::string text = job.result.observation;
  // The slack above kPiece is for text appended before the size is next looked at, so the buffer
  // seldom has to grow.
  text.reserve(kPiece + 64 * 1024);
  const bool body = AppendRinexObservationBody(job.bytes, job.result, text, kPiece, [&](std::string& part) {
    const bool taken = piece(part);
    part.clear();
    return taken;
  });
  // The remainder is still to be written here; for a small file that is everything, header
  // included.
  return body && piece(text);
}

}  // namespace

std::vector<fs::path> JobRawFiles(const fs::path& job) {
  std::vector<fs::path> files;
  // A bare file name has an empty parent, which cannot be listed as a folder.
  const fs::path folder = job.has_parent_path() ? job.parent_path() : fs::path(".");
  const std::string stem = job.stem().string();
  std::error_code error;
  // With the error code given, a folder that cannot be opened yields an empty list instead of an
  // exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string entryStem = entry.path().stem().string();
    if (entryStem.size() == stem.size() && Lower(entryStem) == Lower(stem) &&
        IsRawExtension(entry.path().extension().string()))
      files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the order of conversion, and so the _2 names,
  // repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

bool ConvertRawFiles(const std::vector<fs::path>& raws, const fs::path& outFolder, const std::string& runDate,
                     std::vector<RinexJob>& jobs, std::vector<std::string>& notes, std::string& error) {
  for (const fs::path& raw : raws) {
    std::error_code same;
    // Finds the same file under another spelling or link. When the comparison fails, as for a
    // missing file, the answer is false and ReadInput reports the reason.
    if (std::any_of(jobs.begin(), jobs.end(), [&](const RinexJob& j) { return fs::equivalent(j.raw, raw, same); }))
      continue;
    std::string why;
    RinexJob job;
    job.raw = raw;
    if (ReadInput(raw, job.bytes, why)) {
      job.result = ScanRawToRinex(job.bytes, runDate);
      why = job.result.error;
    }
    // A failed read leaves the result at its default, ok = false, so this test covers both the
    // read and the scan.
    if (!job.result.ok) {
      // Jobs converted before the failure remain in the list; the message holds only if the caller
      // writes none of them.
      error = kMessage + raw.string() + ": " + why + "; nothing written";
      return false;
    }
    const fs::path folder = outFolder.empty() ? (raw.has_parent_path() ? raw.parent_path() : fs::path(".")) : outFolder;
    // Must come before the push_back, since the job would otherwise clash with its own name.
    NameOutputs(job, folder, jobs, notes);
    jobs.push_back(std::move(job));
  }
  return true;
}

std::string CheckOutputNames(std::vector<RinexJob>& jobs) {
  for (RinexJob& job : jobs) {
    for (const bool observation : {true, false}) {
      const fs::path& path = observation ? job.observation : job.navigation;
      std::error_code error;
      // symlink_status looks at the link itself, so even a dangling link counts as present, and
      // the next test refuses it for not being a regular file.
      if ((!observation && job.result.navigation.empty()) || !fs::exists(fs::symlink_status(path, error))) continue;
      if (!fs::is_regular_file(fs::symlink_status(path, error)) || !WrittenByThisTool(path))
        return kMessage + path.string() +
               " is there and is no conversion of raw_to_rinex; it is kept and nothing is written (move it, or "
               "give another --out folder)";
      job.replaces = true;
    }
  }
  return {};
}

std::string WriteRinexJob(const RinexJob& job) {
  std::vector<std::pair<fs::path, FilePieces>> outputs = {
      {job.observation, [&](const PieceWriter& piece) { return WriteObservation(job, piece); }}};
  if (!job.result.navigation.empty())
    outputs.emplace_back(job.navigation, [&](const PieceWriter& piece) { return piece(job.result.navigation); });
  else RemoveStaleFiles(job.navigation);  // what a killed run left of it, written or not this time
  // Every output written whole before any is put in place (an earlier
  // conversion of this tool's replaced).
  std::vector<std::unique_ptr<PendingFile>> files;
  std::string failure;
  for (const auto& [path, write] : outputs) {
    files.push_back(std::make_unique<PendingFile>(path));
    // Returning here leaves earlier outputs as they were, because nothing has been put in place
    // yet.
    if (!files.back()->Write(write, failure)) return kMessage + failure;
  }
  for (const std::unique_ptr<PendingFile>& file : files) {
    if (!file->PutInPlace(PendingFile::Placing::kReplace, failure)) return kMessage + failure;
  }
  return {};
}

std::vector<std::string> RinexJobWarnings(const RinexJob& job) {
  std::vector<std::string> lines;
  for (const std::string& warning : job.result.warnings) lines.push_back(kMessage + job.raw.string() + ": " + warning);
  return lines;
}

std::string RinexJobSummary(const RinexJob& job) {
  const RinexConversion& r = job.result;
  std::string names;
  for (const std::string& s : r.satellites) names += (names.empty() ? "" : " ") + s;
  std::string text = job.observation.string() + ": " + Counted(r.epochs, "epoch", "epochs") + ", " +
                     Counted(r.satellites.size(), "satellite", "satellites") + " (" + names + "), " + r.firstEpoch +
                     " to " + r.lastEpoch;
  if (r.events > 0) text += ", " + Counted(r.events, "site event", "site events");
  if (job.replaces) text += " (replaces an earlier conversion)";
  text += "\n";
  // The same condition decides in WriteRinexJob whether a navigation file is written, so the
  // summary names no file that was not made.
  if (!r.navigation.empty())
    text += job.navigation.string() + ": " + Counted(r.ephemerides, "ephemeris", "ephemerides") +
            (r.ionosphere ? ", ionosphere parameters" : "") + "\n";
  return text;
}

std::string RinexRunDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d %H%M%S UTC", &utc);
  return text;
}

}  // namespace ostrel::desktop
