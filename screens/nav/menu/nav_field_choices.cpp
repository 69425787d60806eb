/*
 * Ties field kinds to label messages through one constant table that is searched from the top. A
 * row number is the table index, so a label is found by going from kind to row to message to text.
 */
#include "screens/nav/menu/nav_field_choices.h"

#include <array>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "navigation/format/nav_field_format.h"

namespace ostrel {
namespace {

// A shorter list would still compile and leave zero-filled rows at the end, which a search for
// kind 0 could match. Keep the count in step.
constexpr std::array<NavFieldChoice, kNavFieldChoiceCount> kChoices = {{
    {text::kBearing, kNavFieldBearing},
    {text::kDistance, kNavFieldDistance},
    {text::kFieldSpeed, kNavFieldSpeed},
    {text::kFieldHeading, kNavFieldHeading},
    {text::kVmg, kNavFieldVmg},
    {text::kCts, kNavFieldCts},
    {text::kEta, kNavFieldEta},
    {text::kEte, kNavFieldEte},
    {text::kFieldXte, kNavFieldXte},
    {text::kTurn, kNavFieldTurn},
    {text::kElevation, kNavFieldElevation},
    {text::kTime, kNavFieldTime},
    {text::kDate, kNavFieldDate},
    {text::kEpe, kNavFieldEpe},
    {text::kAvgSpeed, kNavFieldAverageSpeed},
    {text::kMaxSpeed, kNavFieldMaxSpeed},
}};

}  // namespace

std::span<const NavFieldChoice> NavFieldChoiceTable() { return kChoices; }

int FindNavFieldChoice(int32_t kind) {
  for (size_t row = 0; row < kChoices.size(); ++row) {
    if (kChoices[row].kind == kind) return int(row);
  }
  return -1;
}

const char* NavFieldLabel(int32_t kind) {
  const int row = FindNavFieldChoice(kind);
  // The row is tested first because -1 cast to size_t would index far past the table.
  return row < 0 ? nullptr : GetUiMessage(kChoices[size_t(row)].message);
}

}  // namespace ostrel
