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
// what is wrong and nothing is written. Each output goes to a temporary name
// first and is renamed when complete. Prints a line per file written:
// epochs, satellites and time span, or ephemerides and ionosphere.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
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

bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  bytes = text.str();
  return !in.bad();
}

// Writes text to a temporary name beside path; true when all of it is there.
bool WriteTemporary(const fs::path& temporary, const std::string& text) {
  std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  out.close();
  return !out.fail();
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
  ostrel::desktop::RinexConversion result;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  fs::path outDir;
  bool usage = argc < 2;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      outDir = argv[++i];
    } else if (arg.rfind("--", 0) == 0) {
      usage = true;
    } else if (Lower(fs::path(arg).extension().string()) == ".qvj") {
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
    std::fprintf(stderr, "usage: raw_to_rinex FILE... [--out DIR]\n");
    return 2;
  }
  if (!outDir.empty() && !fs::is_directory(outDir)) {
    std::fprintf(stderr, "raw_to_rinex: %s is no folder\n", outDir.string().c_str());
    return 1;
  }

  // Everything read and converted first.
  const std::string runDate = RunDate();
  std::vector<Job> jobs;
  for (const fs::path& raw : inputs) {
    std::string bytes;
    if (!ReadFile(raw, bytes)) {
      std::fprintf(stderr, "raw_to_rinex: cannot read %s\n", raw.string().c_str());
      return 1;
    }
    Job job;
    job.raw = raw;
    job.result = ostrel::desktop::ConvertRawToRinex(bytes, runDate);
    if (!job.result.ok) {
      std::fprintf(stderr, "raw_to_rinex: %s: %s; nothing written\n", raw.string().c_str(), job.result.error.c_str());
      return 1;
    }
    std::string base = raw.filename().string();
    for (char& c : base) c = c == '.' ? '_' : c;
    const fs::path folder = outDir.empty() ? (raw.has_parent_path() ? raw.parent_path() : fs::path(".")) : outDir;
    job.observation = folder / (base + ".obs");
    job.navigation = folder / (base + ".nav");
    jobs.push_back(std::move(job));
  }

  // Then written, each file under a temporary name until it is whole.
  for (const Job& job : jobs) {
    std::vector<std::pair<fs::path, const std::string*>> outputs = {{job.observation, &job.result.observation}};
    if (!job.result.navigation.empty()) outputs.emplace_back(job.navigation, &job.result.navigation);
    std::vector<fs::path> temporaries;
    bool ok = true;
    for (const auto& [path, text] : outputs) {
      const fs::path temporary = path.string() + ".part";
      temporaries.push_back(temporary);
      ok = ok && WriteTemporary(temporary, *text);
    }
    std::error_code error;
    for (size_t i = 0; ok && i < outputs.size(); ++i) {
      fs::rename(temporaries[i], outputs[i].first, error);
      ok = !error;
    }
    if (!ok) {
      for (const fs::path& temporary : temporaries) fs::remove(temporary, error);
      std::fprintf(stderr, "raw_to_rinex: cannot write %s\n", job.observation.string().c_str());
      return 1;
    }
    const ostrel::desktop::RinexConversion& r = job.result;
    std::string names;
    for (const std::string& s : r.satellites) names += " " + s;
    std::printf("%s: %zu epochs, %zu satellites (%s), %s to %s", job.observation.string().c_str(), r.epochs,
                r.satellites.size(), names.substr(names.empty() ? 0 : 1).c_str(), r.firstEpoch.c_str(),
                r.lastEpoch.c_str());
    if (r.events > 0) std::printf(", %zu site events", r.events);
    std::printf("\n");
    if (!r.navigation.empty())
      std::printf("%s: %zu ephemerides%s\n", job.navigation.string().c_str(), r.ephemerides,
                  r.ionosphere ? ", ionosphere parameters" : "");
  }
  return 0;
}
