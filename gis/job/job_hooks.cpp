#include "gis/job/job_hooks.h"

namespace ostrel {
namespace {

// Set once at start, before anything runs.
JobHooks hooks;

}  // namespace

void SetJobHooks(const JobHooks& set) { hooks = set; }

const JobHooks& GetJobHooks() { return hooks; }

}  // namespace ostrel
