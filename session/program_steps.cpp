#include "session/program_steps.h"

#include <mutex>

namespace ostrel {
namespace {

struct StepRecord {
  std::mutex mutex;
  std::vector<std::string> steps;
};

// Never destroyed: a worker thread may still record while the process ends.
StepRecord& Record() {
  static auto* record = new StepRecord;
  return *record;
}

}  // namespace

void RecordProgramStep(std::string_view name) {
  std::lock_guard lock(Record().mutex);
  Record().steps.emplace_back(name);
}

std::vector<std::string> ProgramSteps() {
  std::lock_guard lock(Record().mutex);
  return Record().steps;
}

void ClearProgramSteps() {
  std::lock_guard lock(Record().mutex);
  Record().steps.clear();
}

}  // namespace ostrel
