// The survey screen's free-memory gauge (119 x 33 pixels at its origin): a
// frame with a bar of the percentage of the space raw data may use that is
// still free, the bar as long as the frame at 100 %.
//
// With data stored in the internal memory the capacity is the free space
// plus the raw-data files already there (every file whose name begins with
// 'R', and every file whose extension is R and two digits, the one being
// recorded included) plus "SECNDMAP.DAT"; their sizes are summed at most
// every few seconds. On the SD card it is the card's size, and the label
// "SD Card" stands centred on the gauge. No capacity, or a failed space
// query, gives 0 %.
#pragma once
#include <cstdint>

#include "screens/gis/survey/survey_gauge.h"

namespace ostrel {

class StorageGauge : public SurveyGauge {
 public:
  explicit StorageGauge(gui::GuiPoint origin);

  // The free percentage now (0..100); also sets the capacity.
  int FreePercent();
  double Capacity() const { return capacity_; }

 protected:
  void DrawContent(gui::GuiDisplay& display) override;

 private:
  int FreePercentOn(int root);
  int InternalFreePercent();
  uint64_t RawDataBytes();

  double capacity_ = 0.0;  // bytes
  bool rawBytesKnown_ = false;
  uint64_t rawBytes_ = 0;
  uint32_t rawBytesTick_ = 0;
};

}  // namespace ostrel
