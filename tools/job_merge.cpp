// Merges the crews' jobs back into the GIS source they were imported from.
//
//   job_merge SOURCE JOB.QVJ [JOB.QVJ ...] [--layers A,B] [--dry-run] [--conflicts OUT.gpkg]
//   job_merge --help
//
// Three ways per feature and per field (the base the job carries, the
// source now, the job): what only the crew changed is written, what only
// the office changed stays, what both changed is a conflict left as the
// source has it, listed and, with --conflicts, written to a GeoPackage.
// New features are inserted once. All or nothing per source.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/database_source.h"
#include "desktop/common/split_fields.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/merge/job_merge.h"
#include "session/session_hooks.h"

namespace {

using ostrel::desktop::ToolHelp;
using ostrel::desktop::ToolOption;

// Scripts can tell the outcomes apart by these. 2 is left out because a wrong command line ends
// with the status ToolCommandLine gives. The exit status text in kHelp repeats the numbers, so the
// two must change together.
constexpr int kMerged = 0;
constexpr int kNothingWritten = 1;
constexpr int kConflictsRemain = 3;

constexpr const char* kUsage[] = {"SOURCE JOB.QVJ [JOB.QVJ ...] [--layers A,B] [--dry-run] [--conflicts OUT.gpkg]"};
// The second member names the option's value; nullptr there marks a plain switch. main looks
// options up by the same spelling, with Has for --dry-run and Value for the other two, so a
// renamed option must be changed in both places.
constexpr ToolOption kOptions[] = {
    {"--layers", "A,B", "merge only these source layers (default: every layer\nthe jobs came from)"},
    {"--dry-run", nullptr,
     "print per layer what would be updated, inserted, deleted\n"
     "and in conflict, and the conflicts; write nothing (not\n"
     "even OUT)"},
    {"--conflicts", "OUT.gpkg",
     "also write the conflicts to OUT.gpkg, a GeoPackage a GIS\n"
     "opens: a layer <layer>_conflicts per source layer, each\n"
     "conflict at its feature. Without it nothing but SOURCE is\n"
     "written. OUT is replaced only when job_merge wrote it."},
};
constexpr ToolHelp kHelp{
    "job_merge",
    "the crews' jobs back into their GIS source, field by field.",
    kUsage,
    "the jobs (NAME.QVJ of the device, made by job_import from SOURCE and\n"
    "logged in the field), and SOURCE through GDAL/OGR: a GeoPackage, a\n"
    "Shapefile, a GeoJSON file, a team's PostgreSQL database with PostGIS\n"
    "(\"PG:host=... dbname=... user=...\", its password never shown), or\n"
    "another source OGR writes.",
    "SOURCE, in place: each value only the crew changed (the field's alone,\n"
    "not the whole feature), each geometry the crew logged again, each feature\n"
    "the crew deleted, each new feature once. A GeoPackage or a database is\n"
    "written in one transaction (a database's run again, up to three times,\n"
    "when an edit committed meanwhile touches what it writes: that edit stays);\n"
    "a Shapefile or GeoJSON through a new copy of its files put in\n"
    "place when whole, and only if SOURCE did not change meanwhile. Either way\n"
    "a failure leaves SOURCE as it was. The new features merged are remembered\n"
    "in SOURCE's table ostrel_merged (a GeoPackage, a database) or in\n"
    "SOURCE.ostrel_merged.txt\n"
    "beside it, so that a second merge of a job, or of an older copy, inserts\n"
    "nothing twice. On standard output: each conflict (layer, fid, field, base,\n"
    "source, field value, job) and a summary per layer.",
    kOptions,
    "0 merged, no conflict; 1 nothing written (the message says why);\n"
    "2 a wrong command line; 3 merged, and conflicts remain (SOURCE keeps its\n"
    "values there).",
    "A conflict is a value or geometry the office changed since the import and\n"
    "the crew changed otherwise, or that an earlier job of the same run changed;\n"
    "a feature the crew changed and the office deleted; a feature the crew\n"
    "deleted and the office changed. A job imported before jobs kept their\n"
    "source's values is refused (docs/running.md tells what to do)."};

// Prints one side of a conflict without a line end, so that main can set base, source and field
// value on one line. An absent value prints as a bare null, while a text that reads null keeps its
// quotes and stays distinct.
void PrintValue(const std::optional<std::string>& value) {
  std::string text = value ? "\"" + *value + "\"" : "null";
  // The limit counts the quotes: a value of 70 characters makes 72 and prints whole. One of 71
  // makes 73 and is cut to the opening quote, its first 68 characters and "...", again 72, without
  // a closing quote.
  if (text.size() > 72) text = text.substr(0, 69) + "...";
  std::printf("%s", text.c_str());
}

}  // namespace

// Runs in a fixed order: options, the check of the conflicts file, the merge, the printed report,
// then the conflicts file. Everything that can refuse the run without needing the merge's result
// comes before MergeJobs.
int main(int argc, char** argv) {
  ostrel::desktop::CatchFileSizeSignal();
  using namespace ostrel::desktop;
  ToolCommandLine command;
  // At least two operands, the source and one job, so the range from begin() + 1 below is valid
  // and never empty.
  if (!command.Read(argc, argv, kHelp, 2, 1000)) return command.ExitStatus();
  const std::filesystem::path source = command.Operands()[0];
  // The jobs keep the order of the command line. It matters when two of them change the same
  // value, as the later one then conflicts with what the earlier one changed.
  const std::vector<std::filesystem::path> jobs(command.Operands().begin() + 1, command.Operands().end());
  MergeOptions options;
  // Without --layers the list stays empty, which stands for every layer the jobs came from; "A,B"
  // gives two entries.
  if (const std::optional<std::string> layers = command.Value("--layers")) {
    for (std::string_view layer : SplitFields(*layers, ',')) options.layers.emplace_back(layer);
  }
  options.dryRun = command.Has("--dry-run");
  const std::optional<std::string> conflictsOut = command.Value("--conflicts");
  if (!ostrel::InstallSessionHooks()) return kNothingWritten;
  MergeReport report;
  std::string error;
  // Asked before the merge, so that an OUT that may not be replaced stops the run while SOURCE is
  // still untouched. A dry run skips the question because it never writes OUT.
  if (conflictsOut && !options.dryRun && !ConflictsOutFree(*conflictsOut, error)) {
    std::fprintf(stderr, "job_merge: %s\n", error.c_str());
    return kNothingWritten;
  }
  if (!MergeJobs(source, jobs, options, report, error)) {
    std::fprintf(stderr, "job_merge: %s\n", error.c_str());
    return kNothingWritten;
  }
  if (!report.conflicts.empty()) std::printf("Conflicts (the source keeps its value):\n");
  // Two things are called field here: conflict.field is the name of the attribute in conflict,
  // while the value printed after the word "field" is the crew's, beside the base and the source's
  // present value.
  for (const MergeConflict& conflict : report.conflicts) {
    std::printf("  layer %s, fid %lld, %s: %s; base ", conflict.layer.c_str(), static_cast<long long>(conflict.fid),
                conflict.field.c_str(), ConflictKindName(conflict.kind));
    PrintValue(conflict.base);
    std::printf(", source ");
    PrintValue(conflict.source);
    std::printf(", field ");
    PrintValue(conflict.fieldValue);
    std::printf(", job %s\n", conflict.job.c_str());
  }
  if (!report.notes.empty()) std::printf("Notes:\n");
  for (const std::string& note : report.notes) std::printf("  %s\n", note.c_str());
  // A database source is a connection string that can hold a password, so it is masked before it
  // is printed.
  std::printf("%s %s:\n", options.dryRun ? "Would merge into" : "Merged into", ostrel::desktop::MaskedSource(source.string()).c_str());
  for (const LayerMergeSummary& layer : report.layers) {
    // The last count is of new features an earlier merge had already put into the source, which
    // are therefore not inserted again.
    std::printf("  %s: %d updated, %d inserted, %d deleted, %d in conflict, %d inserted before\n", layer.layer.c_str(),
                layer.updated, layer.inserted, layer.deleted, layer.conflicts, layer.alreadyMerged);
  }
  // Comes last because it needs the finished report; by now SOURCE has been written, which the
  // error message below tells the user. The call is made even when the report holds no conflict.
  if (conflictsOut && !options.dryRun) {
    if (!WriteConflicts(report, *conflictsOut, error)) {
      std::fprintf(stderr, "job_merge: %s (the merge itself is written)\n", error.c_str());
      return report.conflicts.empty() ? kNothingWritten : kConflictsRemain;
    }
    std::printf("Conflicts written to %s.\n", conflictsOut->c_str());
  }
  // A dry run ends with the same statuses, so 3 from --dry-run tells a script beforehand that the
  // real merge would meet conflicts. Notes alone do not change the status.
  return report.conflicts.empty() ? kMerged : kConflictsRemain;
}
