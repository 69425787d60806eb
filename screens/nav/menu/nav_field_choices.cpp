#include "screens/nav/menu/nav_field_choices.h"

#include <array>

#include "frame/language/ui_messages.h"
#include "navigation/format/nav_field_format.h"

namespace ostrel {
namespace {

constexpr std::array<NavFieldChoice, kNavFieldChoiceCount> kChoices = {{
    {146, kNavFieldBearing},
    {147, kNavFieldDistance},
    {151, kNavFieldSpeed},
    {148, kNavFieldHeading},
    {168, kNavFieldVmg},
    {164, kNavFieldCts},
    {161, kNavFieldEta},
    {160, kNavFieldEte},
    {165, kNavFieldXte},
    {162, kNavFieldTurn},
    {55, kNavFieldElevation},
    {60, kNavFieldTime},
    {35, kNavFieldDate},
    {150, kNavFieldEpe},
    {152, kNavFieldAverageSpeed},
    {153, kNavFieldMaxSpeed},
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
  return row < 0 ? nullptr : GetUiMessage(kChoices[size_t(row)].message);
}

}  // namespace ostrel
