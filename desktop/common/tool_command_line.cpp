/*
 * Reads a tool's command line against its ToolHelp table, prints help and usage from that same
 * table, and tells whether a failed write was for lack of room. Read keeps the outcome of Parse,
 * which fills values_ and operands_ for later lookup. An option's help text is also its grammar:
 * ValueCount takes the number of values from its words, so rewording it can change what is
 * accepted.
 */
#include "desktop/common/tool_command_line.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/host/column_text.h"

namespace ostrel::desktop {

namespace {

// Of the one type a handler may plainly write. Nothing here sets it back, so after one SIGXFSZ
// DiskIsFull answers true for the rest of the run.
volatile std::sig_atomic_t fileSizeLimitReached = 0;

void NoteFileSizeLimit(int) { fileSizeLimitReached = 1; }

}  // namespace

// By default SIGXFSZ ends the process. With a handler the write fails with EFBIG instead, and the
// tool can report it and clean up.
void CatchFileSizeSignal() {
  struct sigaction action {};
  action.sa_handler = NoteFileSizeLimit;
  sigemptyset(&action.sa_mask);
  sigaction(SIGXFSZ, &action, nullptr);
}

bool FileSizeLimitReached() { return fileSizeLimitReached != 0; }

bool DiskIsFull(int writeErrno, const std::filesystem::path& folder) {
  if (writeErrno == ENOSPC || writeErrno == EFBIG || writeErrno == EDQUOT || FileSizeLimitReached()) return true;
  struct statvfs space {};
  // f_bavail counts the blocks open to ordinary users, so a disk with only reserved blocks left is
  // full. If statvfs fails, the answer is no.
  return statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0;
}

namespace {

// How many values an option takes: the words of its values' text.
size_t ValueCount(const ToolOption& option) {
  if (option.values == nullptr) return 0;
  size_t count = 0;
  bool inWord = false;
  // Counts the starts of words: "WIDTH HEIGHT" gives 2, and extra blanks add nothing.
  for (const char* c = option.values; *c != '\0'; ++c) {
    const bool letter = *c != ' ';
    if (letter && !inWord) ++count;
    inWord = letter;
  }
  return count;
}

const ToolOption* Find(const ToolHelp& help, std::string_view name) {
  for (const ToolOption& option : help.options) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// The options' meanings begin in one column, after the longest option with
// its values, but not past this one: a longer option stands on a line of its
// own above its meaning.
constexpr size_t kMeaningColumnAtMost = 26;

// A usage line as one line of words: the help wraps it where it must.
std::string OneLine(std::string_view usage) {
  std::string line;
  for (const char c : usage) {
    const bool blank = c == ' ' || c == '\n';
    // Drops leading blanks and all but the first of a run, so "a \n  b" becomes "a b".
    if (blank && (line.empty() || line.back() == ' ')) continue;
    line += blank ? ' ' : c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string UsageLines(const ToolHelp& help, bool withHelp) {
  std::string text;
  const std::string lead = "usage: " + std::string(help.name);
  // As many blanks as "usage: " has characters, 7, so the tool's name lines up on every usage
  // line.
  const std::string more(lead.size() - std::strlen(help.name), ' ');
  const size_t indent = lead.size() + 1;
  for (size_t i = 0; i < help.usage.size(); ++i) {
    text += host::ColumnText(i == 0 ? lead : more + help.name, OneLine(help.usage[i]), indent);
  }
  if (withHelp) text += (help.usage.empty() ? lead : more + help.name) + " --help\n";
  return text;
}

// Parse ignores the returned status and gives its own outcome; WrongCommandLine passes it on to
// the tool.
int Said(const ToolHelp& help, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s", help.name, what.c_str(), ToolUsageText(help).c_str());
  return kWrongCommandLine;
}

}  // namespace

std::string ToolHelpText(const ToolHelp& help) {
  const std::string name = std::string(help.name) + ":";
  std::string text = host::ColumnText(name, help.purpose, name.size() + 1) + "\n" + UsageLines(help, true) + "\n";
  text += host::ColumnText("Reads:", help.reads, 8) + "\n";
  text += host::ColumnText("Writes:", help.writes, 8) + "\n";
  if (help.more != nullptr) text += host::ColumnText("", help.more, 0) + "\n";
  size_t width = std::strlen("--help");
  for (const ToolOption& option : help.options) {
    width = std::max(width, std::strlen(option.name) + (option.values ? std::strlen(option.values) + 1 : 0));
  }
  // The 4 is two blanks before the option and two after it. With --help alone the column is 6 + 4
  // = 10; an option 30 wide would ask for 34 and gets 26.
  const size_t column = std::min(width + 4, kMeaningColumnAtMost);
  text += "Options:\n";
  for (const ToolOption& option : help.options) {
    const std::string lead = "  " + std::string(option.name) + (option.values ? " " + std::string(option.values) : "");
    text += host::ColumnText(lead, option.meaning, column);
  }
  text += host::ColumnText("  --help", "this text", column);
  text += "\n" + host::ColumnText("Exit status:", help.exitStatus, 13);
  return text;
}

std::string ToolUsageText(const ToolHelp& help) {
  return UsageLines(help, false) + "(" + help.name + " --help tells more)\n";
}

int WrongCommandLine(const ToolHelp& help, const std::string& what) { return Said(help, what); }

bool ToolCommandLine::Read(int argc, const char* const* argv, const ToolHelp& help, size_t leastOperands,
                           size_t mostOperands) {
  outcome_ = Parse(argc, argv, help, leastOperands, mostOperands);
  return outcome_ == Outcome::kRun;
}

ToolCommandLine::Outcome ToolCommandLine::Parse(int argc, const char* const* argv, const ToolHelp& help,
                                                size_t leastOperands, size_t mostOperands) {
  values_.clear();
  operands_.clear();
  // Help is looked for in the whole line first, so it wins over any mistake, and even where it
  // stands as an option's value.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(ToolHelpText(help).c_str(), stdout);
      return Outcome::kHelped;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // A lone "-" and an empty argument are operands. "-5" is read as an option unless an option
    // before it takes it as a value.
    if (argument.size() < 2 || argument[0] != '-') {
      operands_.push_back(argument);
      continue;
    }
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const ToolOption* option = Find(help, name);
    if (option == nullptr) {
      Said(help, "unknown option " + name);
      return Outcome::kWrong;
    }
    if (values_.count(name) != 0) {
      Said(help, name + " is given twice");
      return Outcome::kWrong;
    }
    const size_t count = ValueCount(*option);
    // The entry is made even for an option without values; that is what marks it as given and lets
    // the check above catch a second one.
    std::vector<std::string>& values = values_[name];
    if (equals != std::string::npos) {
      // The form with "=" can carry a single value only. The cut is at the first "=", so
      // "--name=a=b" gives "a=b".
      if (count != 1) {
        Said(help, name + (count == 0 ? " takes no value" : " takes " + std::to_string(count) + " values"));
        return Outcome::kWrong;
      }
      values.push_back(argument.substr(equals + 1));
    } else {
      for (size_t k = 0; k < count; ++k) {
        if (i + 1 >= argc) break;
        // Taken as it stands, even with a leading dash; the loop's own index moves on so that it
        // is not read again as an argument.
        values.emplace_back(argv[++i]);
      }
    }
    // Catches a line that ends too early as well as empty values such as "--name=". An option
    // without values passes with 0 of 0, so option->values is not null below.
    if (values.size() != count || std::any_of(values.begin(), values.end(), [](const std::string& v) { return v.empty(); })) {
      Said(help, name + " wants " + option->values);
      return Outcome::kWrong;
    }
  }
  if (operands_.size() < leastOperands || operands_.size() > mostOperands) {
    Said(help, operands_.size() < leastOperands ? "too few arguments" : "too many arguments");
    return Outcome::kWrong;
  }
  return Outcome::kRun;
}

std::optional<std::string> ToolCommandLine::Value(std::string_view option, size_t index) const {
  const auto found = values_.find(option);
  // An option given without values also ends here, as index 0 is already past its end: nullopt
  // does not prove that it was absent.
  if (found == values_.end() || index >= found->second.size()) return std::nullopt;
  return found->second[index];
}

}  // namespace ostrel::desktop
