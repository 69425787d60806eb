// Rows of a setting list: a text number and an item id each. The rows and
// single rows come from other files.
#pragma once

namespace probe {

struct ProbeSettingRow {
  int message;  // UI text number
  unsigned short id;
};

void AddProbeRow(int message, unsigned short id);
int ProbeSettingList(const ProbeSettingRow* rows, int count);

}  // namespace probe
