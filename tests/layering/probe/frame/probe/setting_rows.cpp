/*
 * Passes each row's text number and id on to AddProbeRow and returns the count as given; a count
 * of zero or less reads no row.
 */
#include "frame/probe/setting_rows.h"

#include "frame/base/base.h"

namespace probe {

void AddProbeRow(int message, unsigned short id) {
  if (GetUiMessage(message)[0] == 0) ++id;
}

int ProbeSettingList(const ProbeSettingRow* rows, int count) {
  for (int i = 0; i < count; ++i) AddProbeRow(rows[i].message, rows[i].id);
  return count;
}

}  // namespace probe
