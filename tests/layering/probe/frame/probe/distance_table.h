// A table of rows with text numbers, read only through functions that hand
// out one row; the rows' texts are taken in another file.
#pragma once

namespace probe {

struct ProbeDistance {
  int label;  // UI text number
  float metres;
};
struct ProbeArea {
  int nameMessage;  // UI text number
  double factor;
};

const ProbeDistance& FindProbeDistance(int choice);
const ProbeArea& ProbeAreaAt(int unit);

}  // namespace probe
