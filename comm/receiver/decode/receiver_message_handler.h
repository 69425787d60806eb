// ReceiverMessageHandler: the listener that turns the receiver's messages
// into the program's data. It registers its handlers with the router when it
// is made, in this order: binary position, measurement, ephemeris, position
// sentence, almanac, SBAS message, SBAS data, observation indicator, A2D and
// ionosphere. Every handler returns 0, so later listeners of the same type
// still see the frame. All of them run on the receiver link thread.
//
// The decoders it calls, the state they keep and SetReceiverTime (the
// commander's time-and-date handler calls it) are declared in the headers
// included here.
#pragma once
#include <cstdint>

#include "comm/receiver/messages/receiver_message_listener.h"
#include "comm/receiver/state/receiver_decode_state.h"

namespace ostrel {

class ReceiverMessageHandler : public ReceiverMessageListener {
 public:
  explicit ReceiverMessageHandler(ReceiverMessageRouter* router);

  uint8_t OnPositionBinary(const ReceiverFrame& frame);
  uint8_t OnMeasurement(const ReceiverFrame& frame);
  uint8_t OnEphemeris(const ReceiverFrame& frame);
  uint8_t OnPosition(const ReceiverFrame& frame);
  uint8_t OnAlmanac(const ReceiverFrame& frame);
  uint8_t OnSbasMessage(const ReceiverFrame& frame);
  uint8_t OnSbasData(const ReceiverFrame& frame);
  uint8_t OnObservationIndicator(const ReceiverFrame& frame);
  uint8_t OnA2d(const ReceiverFrame& frame);
  uint8_t OnIonosphere(const ReceiverFrame& frame);

  uint8_t OnPbn(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnPositionBinary(frame); }
  uint8_t OnMca(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnMeasurement(frame); }
  uint8_t OnSnv(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnEphemeris(frame); }
  uint8_t OnPos(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnPosition(frame); }
  uint8_t OnAlm(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnAlmanac(frame); }
  uint8_t OnSnw(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnSbasMessage(frame); }
  uint8_t OnSba(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnSbasData(frame); }
  uint8_t OnObi(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnObservationIndicator(frame); }
  uint8_t OnA2d(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnA2d(frame); }
  uint8_t OnIon(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnIonosphere(frame); }
};

}  // namespace ostrel
