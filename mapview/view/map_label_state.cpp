/*
 * Keeps the label switch and the table pointer in a single static object, which the setters and
 * getters reach through State().
 */
#include "mapview/view/map_label_state.h"

#include <cstdint>

namespace ostrel {
namespace {

struct LabelState {
  uint16_t enabled = 0;
  // Not owned: the table must outlive its registration here.
  const ForbiddenSemTypeTable* forbidden = nullptr;
};

LabelState& State() {
  static LabelState state;
  return state;
}

}  // namespace

void SetLabelsEnabled(int enabled) { State().enabled = enabled != 0 ? 1 : 0; }

bool AreLabelsEnabled() { return State().enabled != 0; }

void SetForbiddenSemTypeTable(const ForbiddenSemTypeTable* table) { State().forbidden = table; }

const ForbiddenSemTypeTable* GetForbiddenSemTypeTable() { return State().forbidden; }

}  // namespace ostrel
