// The registry of script conditions.
#include "platform/host/script_conditions.h"

#include <map>
#include <mutex>

namespace ostrel::host {

namespace {

struct Entry {
  ScriptCondition test;
  std::string description;
  // Null for a state that doesn't count from the step's beginning.
  ScriptConditionStart start;
};

struct Registry {
  std::mutex mutex;
  // The transparent comparison lets find take a string_view without building a string.
  std::map<std::string, Entry, std::less<>> tests;
};

Registry& TheRegistry() {
  // Built on the first call, so registering works even during static initialisation.
  static Registry registry;
  return registry;
}

bool IsValidConditionName(std::string_view name) {
  // ScriptPlayer::Holds handles "text", "pixel" and "drawn" before it looks here, so a test under
  // such a name would never run.
  if (name.empty() || name.size() > 32 || name == "not" || name == "text" || name == "pixel" ||
      name == "drawn") return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool RegisterScriptCondition(std::string_view name, ScriptCondition test, std::string_view description,
                             ScriptConditionStart start) {
  if (!test || !IsValidConditionName(name)) return false;
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  // Replaces the whole entry: registering again without a start also drops the earlier start.
  r.tests.insert_or_assign(std::string(name), Entry{test, std::string(description), start});
  return true;
}

void UnregisterScriptCondition(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.tests.find(name); it != r.tests.end()) r.tests.erase(it);
}

ScriptCondition FindScriptCondition(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.tests.find(name);
  // The pointer is returned and the lock released before the caller runs the test, so a test may
  // itself use the registry.
  return it == r.tests.end() ? nullptr : it->second.test;
}

ScriptConditionStart FindScriptConditionStart(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.tests.find(name);
  return it == r.tests.end() ? nullptr : it->second.start;
}

std::vector<ScriptConditionInfo> ScriptConditions() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  std::vector<ScriptConditionInfo> list;
  // Copies the strings, so the list outlasts later changes to the registry.
  for (const auto& [name, entry] : r.tests) list.push_back({name, entry.description});
  return list;
}

}  // namespace ostrel::host
