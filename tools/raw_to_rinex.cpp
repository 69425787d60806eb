// Raw-data files to RINEX 3.04 for post-processing.
//
//   raw_to_rinex FILE... [--out DIR]
//
// Each FILE is a raw-data file (a post-processing job's NAME.R00 .. R99, a
// reference-station session's file) or a job file (NAME.QVJ), which stands
// for every raw-data file of its job. Each raw file becomes an observation
// file NAME_R00.obs and, when it holds ephemerides or ionosphere data, a GPS
// navigation file NAME_R00.nav, in DIR (default: beside the raw file). See
// desktop/export/raw_rinex.h for what is carried over.
//
// Every file is read and converted before anything is written: a damaged
// file (cut short, a record that fails its check, no header) is named with
// what is wrong and nothing is written. Two raw files of one name get
// outputs named apart (NAME_R00_2.obs), and it is said. An output name held
// by a file this tool did not write stops the run before anything is
// written; an earlier conversion of its own is replaced. Each output goes to
// NAME.obs.part first and is renamed when complete; such files left by a
// killed run are removed. Prints a line per file written: epochs,
// satellites and time span, or ephemerides and ionosphere; what the
// conversion mended (an ephemeris whose copies disagree) goes to standard
// error.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop/export/raw_rinex.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The raw-data files of a job: NAME.R00 .. NAME.R99 beside it, any case.
std::vector<fs::path> JobRawFiles(const fs::path& job) {
  std::vector<fs::path> files;
  const fs::path folder = job.has_parent_path() ? job.parent_path() : fs::path(".");
  const std::string stem = Lower(job.stem().string());
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string ext = Lower(entry.path().extension().string());
    if (entry.path().stem().string().size() == job.stem().string().size() && Lower(entry.path().stem().string()) == stem &&
        ext.size() == 4 && ext[1] == 'r' && std::isdigit(static_cast<unsigned char>(ext[2])) &&
        std::isdigit(static_cast<unsigned char>(ext[3])))
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

constexpr char kUsage[] = "usage: raw_to_rinex FILE... [--out DIR]   (raw_to_rinex --help tells more)\n";

constexpr char kHelp[] =
    "usage: raw_to_rinex FILE... [--out DIR]\n"
    "\n"
    "Converts the handheld's raw-data files to RINEX 3.04 for post-processing\n"
    "(RTKLIB and the like).\n"
    "\n"
    "Reads: each FILE, a raw-data file (a job's NAME.R00 .. NAME.R99, a reference\n"
    "  station's session file such as RAB12A24.038) or a job file NAME.QVJ, which\n"
    "  stands for every raw-data file of its job beside it.\n"
    "Writes: for each raw file NAME.EXT, into DIR (default: beside the raw file)\n"
    "  NAME_EXT.obs  the observation file (GPS and SBAS: C1C L1C D1C S1C);\n"
    "  NAME_EXT.nav  the GPS navigation file (ephemerides, ionosphere), when the\n"
    "                raw file holds any.\n"
    "  Two raw files of one name (from two folders) get NAME_EXT_2 and so on.\n"
    "  An earlier conversion of this tool is replaced; any other file of an output's\n"
    "  name is kept and nothing is written.\n"
    "\n"
    "Every file is read and converted before anything is written; a damaged one\n"
    "is named with what is wrong and nothing is written. Each output is written\n"
    "as NAME_EXT.obs.part (or .nav.part) and renamed when whole; such files left\n"
    "by an interrupted run are removed.\n"
    "Post-process with broadcast ionosphere and Saastamoinen troposphere (RTKLIB:\n"
    "pos1-ionoopt=brdc, pos1-tropopt=saas; see docs/raw_to_rinex.md).\n"
    "\n"
    "Exit status: 0 written, 1 an input refused or an output not written,\n"
    "2 wrong arguments.\n";

std::string Plural(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The bytes of an input file; false with the reason in error.
bool ReadFile(const fs::path& path, std::string& bytes, std::string& error) {
  std::error_code code;
  const fs::file_status status = fs::status(path, code);
  if (status.type() == fs::file_type::not_found) {
    error = "no such file";
    return false;
  }
  if (status.type() == fs::file_type::directory) {
    error = "a folder, not a raw-data file (give its raw files NAME.R00 ... or its job file NAME.QVJ)";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    return false;
  }
  bytes.clear();
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  if (failed) {
    error = std::string("cannot read it: ") + std::strerror(readError);
    return false;
  }
  return true;
}

// Writes text to a new file at a temporary name (never through a name that
// is there already: a link or a folder stays as it is); empty when all of
// it is there, else why not, and the file made is gone again.
std::string WriteTemporary(const fs::path& temporary, const std::string& text) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    const std::string why = std::strerror(errno);
    ::close(fd);
    std::error_code error;
    fs::remove(temporary, error);
    return why;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return {};
  const std::string why = std::strerror(written ? errno : writeError);
  std::error_code error;
  fs::remove(temporary, error);
  return why;
}

// Whether path holds an earlier output of this tool: a RINEX header whose
// program field (the second line's first 20 columns) names it.
bool WrittenByThisTool(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char head[2 * 82] = {};
  const size_t n = std::fread(head, 1, sizeof head - 1, file);
  std::fclose(file);
  const std::string text(head, n);
  const size_t second = text.find('\n');
  return n >= 161 && second == 80 && text.compare(60, 20, "RINEX VERSION / TYPE") == 0 &&
         text.compare(second + 1, 20, "raw_to_rinex        ") == 0 &&
         text.compare(second + 61, 19, "PGM / RUN BY / DATE") == 0;
}

std::string RunDate() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d %H%M%S UTC", &utc);
  return text;
}

struct Job {
  fs::path raw;
  fs::path observation, navigation;
  bool replaces = false;  // an earlier conversion of this tool is there
  ostrel::desktop::RinexConversion result;
};

// The comparable form of an output's path (its folder made absolute).
fs::path Comparable(const fs::path& path) {
  std::error_code error;
  const fs::path folder = fs::weakly_canonical(fs::absolute(path.parent_path(), error), error);
  return folder / path.filename();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  fs::path outDir;
  bool usage = argc < 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      usage = true;
    } else if (Lower(fs::path(arg).extension().string()) == ".qvj" && !fs::is_directory(arg)) {
      if (!fs::exists(arg)) {
        std::fprintf(stderr, "raw_to_rinex: %s: no such job file\n", arg.c_str());
        return 1;
      }
      const std::vector<fs::path> files = JobRawFiles(arg);
      if (files.empty()) {
        std::fprintf(stderr, "raw_to_rinex: %s: the job has no raw-data file\n", arg.c_str());
        return 1;
      }
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else {
      inputs.emplace_back(arg);
    }
  }
  if (usage || inputs.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!outDir.empty() && !fs::is_directory(outDir)) {
    std::fprintf(stderr, "raw_to_rinex: %s is no folder\n", outDir.string().c_str());
    return 1;
  }

  // Everything read and converted first; a file given twice (or by its job
  // as well) once.
  const std::string runDate = RunDate();
  std::vector<Job> jobs;
  for (const fs::path& raw : inputs) {
    std::error_code same;
    if (std::any_of(jobs.begin(), jobs.end(), [&](const Job& j) { return fs::equivalent(j.raw, raw, same); }))
      continue;
    std::string bytes, error;
    if (!ReadFile(raw, bytes, error)) {
      std::fprintf(stderr, "raw_to_rinex: %s: %s; nothing written\n", raw.string().c_str(), error.c_str());
      return 1;
    }
    Job job;
    job.raw = raw;
    job.result = ostrel::desktop::ConvertRawToRinex(bytes, runDate);
    if (!job.result.ok) {
      std::fprintf(stderr, "raw_to_rinex: %s: %s; nothing written\n", raw.string().c_str(), job.result.error.c_str());
      return 1;
    }
    // Outputs of one name from two raw files (station sessions of the same
    // site, session and day from two folders) are named apart.
    std::string base = raw.filename().string();
    for (char& c : base) c = c == '.' ? '_' : c;
    const fs::path folder = outDir.empty() ? (raw.has_parent_path() ? raw.parent_path() : fs::path(".")) : outDir;
    const Job* taken = nullptr;
    std::string name = base;
    for (int n = 2;; ++n) {
      const fs::path observation = Comparable(folder / (name + ".obs"));
      const auto first = std::find_if(jobs.begin(), jobs.end(),
                                      [&](const Job& j) { return Comparable(j.observation) == observation; });
      if (first == jobs.end()) break;
      if (taken == nullptr) taken = &*first;
      name = base + "_" + std::to_string(n);
    }
    if (taken != nullptr)
      std::fprintf(stderr, "raw_to_rinex: %s: written as %s.obs, since %s has the same name\n", raw.string().c_str(),
                   name.c_str(), taken->raw.string().c_str());
    job.observation = folder / (name + ".obs");
    job.navigation = folder / (name + ".nav");
    jobs.push_back(std::move(job));
  }

  // An output name taken by a file this tool did not write keeps it, and
  // nothing is written; an earlier conversion of the tool is replaced.
  for (Job& job : jobs) {
    for (const bool observation : {true, false}) {
      const fs::path& path = observation ? job.observation : job.navigation;
      std::error_code error;
      if ((!observation && job.result.navigation.empty()) || !fs::exists(fs::symlink_status(path, error))) continue;
      if (!fs::is_regular_file(fs::symlink_status(path, error)) || !WrittenByThisTool(path)) {
        std::fprintf(stderr,
                     "raw_to_rinex: %s is there and is no conversion of raw_to_rinex; it is kept and nothing is "
                     "written (move it, or give another --out folder)\n",
                     path.string().c_str());
        return 1;
      }
      job.replaces = true;
    }
  }

  // Then written, each file under a temporary name until it is whole. Such
  // names left by an interrupted run (it was killed) go first.
  for (const Job& job : jobs) {
    for (const fs::path& path : {job.observation, job.navigation}) {
      const fs::path leftover = path.string() + ".part";
      std::error_code error;
      if (fs::is_regular_file(fs::symlink_status(leftover, error))) fs::remove(leftover, error);
    }
    std::vector<std::pair<fs::path, const std::string*>> outputs = {{job.observation, &job.result.observation}};
    if (!job.result.navigation.empty()) outputs.emplace_back(job.navigation, &job.result.navigation);
    std::vector<fs::path> temporaries;  // those written whole
    std::string failure;
    fs::path failed;
    for (const auto& [path, text] : outputs) {
      const fs::path temporary = path.string() + ".part";
      failure = WriteTemporary(temporary, *text);
      if (!failure.empty()) {
        failed = path;
        break;
      }
      temporaries.push_back(temporary);
    }
    for (size_t i = 0; failure.empty() && i < outputs.size(); ++i) {
      std::error_code error;
      fs::rename(temporaries[i], outputs[i].first, error);
      if (error) {
        failure = error.message();
        failed = outputs[i].first;
      }
    }
    if (!failure.empty()) {
      std::error_code error;
      for (const fs::path& temporary : temporaries) fs::remove(temporary, error);  // renamed ones are gone
      std::fprintf(stderr, "raw_to_rinex: cannot write %s: %s\n", failed.string().c_str(), failure.c_str());
      return 1;
    }
    const ostrel::desktop::RinexConversion& r = job.result;
    for (const std::string& warning : r.warnings)
      std::fprintf(stderr, "raw_to_rinex: %s: %s\n", job.raw.string().c_str(), warning.c_str());
    std::string names;
    for (const std::string& s : r.satellites) names += " " + s;
    std::printf("%s: %s, %s (%s), %s to %s", job.observation.string().c_str(),
                Plural(r.epochs, "epoch", "epochs").c_str(),
                Plural(r.satellites.size(), "satellite", "satellites").c_str(),
                names.substr(names.empty() ? 0 : 1).c_str(), r.firstEpoch.c_str(), r.lastEpoch.c_str());
    if (r.events > 0) std::printf(", %s", Plural(r.events, "site event", "site events").c_str());
    if (job.replaces) std::printf(" (replaces an earlier conversion)");
    std::printf("\n");
    if (!r.navigation.empty())
      std::printf("%s: %s%s\n", job.navigation.string().c_str(),
                  Plural(r.ephemerides, "ephemeris", "ephemerides").c_str(),
                  r.ionosphere ? ", ionosphere parameters" : "");
  }
  return 0;
}
