// Two status values the receiver reports: the observation indicator
// ("$PKVRR,OBI") and the two A2D digits ("$PKVRR,A2D"), kept in
// ObservationIndicatorValues.
#pragma once
#include "comm/receiver/messages/receiver_message_types.h"

namespace ostrel {

// Unless a reset asked to skip this one, stores the indicator value that
// follows the time of day. A sentence whose time or value is garbled
// changes nothing.
void DecodeObservationIndicator(const ReceiverFrame& frame);

// Stores the digits at bytes 11 and 13 as the first and second A2D values;
// anything but two digits changes nothing.
void DecodeA2d(const ReceiverFrame& frame);

}  // namespace ostrel
