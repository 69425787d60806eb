// A tool's command line, read the one way every tool reads it, and its
// --help, written the one way every tool writes it.
//
// Options are "--name", a flag or one taking its values ("--name VALUE",
// "--name=VALUE" for one value, "--centre LON LAT" for two: the next
// arguments, whatever they start with); everything else is an operand, in
// order ("-" alone too). "--help" or "-h" anywhere prints the help on
// standard output; an unknown option, an option given twice, a value
// missing or empty, or a count of operands outside the tool's prints what
// was wrong and the usage lines on standard error.
//
// The help is: "NAME: what it does", the usage lines, what the tool reads
// and what it writes (every tool says both), its options with their
// meanings, and its exit statuses.
#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::desktop {

// The exit status of a wrong command line, the same for every tool.
inline constexpr int kWrongCommandLine = 2;

// A write past the process's file size limit (ulimit -f) fails as on a
// full disk, and the tool says so and removes what it began, instead of
// being killed by SIGXFSZ with its temporary files left behind: the signal
// is caught and only noted. A tool that writes files calls it first.
void CatchFileSizeSignal();
// A write went past the file size limit since CatchFileSizeSignal.
bool FileSizeLimitReached();

// Whether the failure just seen while writing into `folder` was the disk
// (or the file size limit) being full: errno as the write left it, the
// limit reached, or no room left in the folder's file system.
bool DiskIsFull(int writeErrno, const std::filesystem::path& folder);

struct ToolOption {
  const char* name;     // "--format"
  const char* values;   // how the usage shows its values ("FORMAT", "LON LAT"); null for a flag
  const char* meaning;  // for the help: one or more lines, without the name
};

struct ToolHelp {
  const char* name;     // "job_export"
  const char* purpose;  // one line: what the tool does
  // The usage lines after the name ("JOB.QVJ OUT [--format FORMAT]"); the
  // help adds "NAME --help".
  std::span<const char* const> usage;
  const char* reads;   // what it reads (lines)
  const char* writes;  // what it writes (lines)
  std::span<const ToolOption> options;
  const char* exitStatus;  // "0 written; 1 nothing written ..."
  const char* more = nullptr;  // anything else the user should know, after what it writes
};

// The help text; the usage lines (with "NAME --help tells more").
std::string ToolHelpText(const ToolHelp& help);
std::string ToolUsageText(const ToolHelp& help);

class ToolCommandLine {
 public:
  enum class Outcome {
    kRun,     // read: the tool runs
    kHelped,  // --help printed: the tool ends with 0
    kWrong,   // what was wrong and the usage printed: the tool ends with kWrongCommandLine
  };

  // Reads the arguments after argv[0]; the operands must number from
  // leastOperands to mostOperands. True when the tool runs; false when it
  // ends with ExitStatus() (its help printed, or a wrong command line said).
  bool Read(int argc, const char* const* argv, const ToolHelp& help, size_t leastOperands, size_t mostOperands);
  Outcome Read() const { return outcome_; }
  int ExitStatus() const { return outcome_ == Outcome::kHelped ? 0 : kWrongCommandLine; }

  bool Has(std::string_view option) const { return values_.count(std::string(option)) != 0; }
  // The option's value (the index'th of its values); nothing when it was not
  // given.
  std::optional<std::string> Value(std::string_view option, size_t index = 0) const;
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  Outcome Parse(int argc, const char* const* argv, const ToolHelp& help, size_t leastOperands, size_t mostOperands);

  Outcome outcome_ = Outcome::kWrong;
  std::map<std::string, std::vector<std::string>, std::less<>> values_;
  std::vector<std::string> operands_;
};

// What a tool prints on a wrong command line found after reading it (a
// value it refuses, two options that exclude each other): "NAME: what" and
// the usage lines, on standard error. Returns kWrongCommandLine.
int WrongCommandLine(const ToolHelp& help, const std::string& what);

}  // namespace ostrel::desktop
