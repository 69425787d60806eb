// The receiver's position sentence ("$PKVRR,POS"): it opens each second's
// position epoch with the latitude, longitude, height, course, speed and
// dilutions of precision of the working fix.
#pragma once
#include "comm/receiver/messages/receiver_message_types.h"

namespace ostrel {

struct PositionSentence {
  char mode;  // '1' corrected
  int satellites;
  double latitude;   // degrees
  double longitude;  // degrees
  double height;     // metres
  double course;     // degrees
  double speedKmh;
  double vertical;
  double pdop;
  double hdop;
  double vdop;
  bool positionGiven;  // latitude and longitude fields both present
  bool heightGiven;    // the height field present (an empty one reads as 0)
};

// Reads the sentence's fields. False when it is garbled: a separator
// missing, the seventh field not empty, a value out of its range
// (latitude beyond 90, longitude beyond 180, course beyond 360, a time of
// day beyond a day).
bool ReadPositionSentence(const ReceiverFrame& frame, PositionSentence& out);

// Applies a read sentence: an empty position (fewer than 3 satellites and a
// zero position) invalidates the position and publishes an empty snapshot;
// any other opens the epoch in the working fix. A fix whose height field is
// empty is a two-dimensional fix without a height (PositionFix::noHeight),
// whatever its dilutions of precision say: the receiver gave none, and
// none is shown. Nothing before the receiver
// week is known, nor for a non-empty sentence without a position.
void DecodePosition(const PositionSentence& sentence);

// The receiver has gone (its line failed): as an empty position, the
// position is invalid and the snapshot empty until it delivers again; the
// last fix stays in the stores.
void DecodeReceiverGone();

}  // namespace ostrel
