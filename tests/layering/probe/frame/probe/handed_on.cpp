// Text numbers handed to functions of other files: a bare number to a
// function's parameter, a table of rows to a function that reads a row's
// field, and the rows that functions hand out, read here. The check finds
// the number, the table and both rows' tables.
#include "frame/base/base.h"
#include "frame/probe/distance_table.h"
#include "frame/probe/setting_rows.h"
#include "frame/texts/text_ids.h"

namespace probe {

constexpr ProbeSettingRow kBeeperRows[] = {{115, 1}, {text::kXte, 2}};

void BuildSimulateRows() { AddProbeRow(24, 1); }
int BuildBeeperPage() { return ProbeSettingList(kBeeperRows, 2); }
const char* DistanceText(int choice) { return GetUiMessage(FindProbeDistance(choice).label); }
const char* AreaText(int unit) {
  const ProbeArea& area = ProbeAreaAt(unit);
  return GetUiMessage(area.nameMessage);
}

}  // namespace probe
