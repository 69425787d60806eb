// Everything the receiver message router calls implements this interface:
// one slot per message type (type k in slot k - 1, 1..27; slot 26 sees
// every valid frame after its own type's handlers, slot 27 is the idle tick
// before each read). A slot not overridden ignores the frame (0).
//
// A slot returns non-zero when it consumed the frame: the router then skips
// the later handlers of that type.
#pragma once
#include <cstdint>

#include "comm/receiver/messages/receiver_message_types.h"

namespace ostrel {

class ReceiverMessageRouter;

class ReceiverMessageListener {
 public:
  virtual uint8_t OnAlm(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnGga(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnGll(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnGsa(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnGsv(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnRmc(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnVtg(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnZda(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnSat(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnPos(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnMca(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnMpc(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnMbn(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnPbn(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnSnv(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnSng(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnSnw(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnSba(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnIon(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnTim(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnAck(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnNak(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnPrt(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnObi(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnA2d(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual uint8_t OnAnyFrame(ReceiverMessageRouter& router, const ReceiverFrame& frame) {
    return Ignore(router, frame);
  }
  virtual uint8_t OnIdle(ReceiverMessageRouter& router, const ReceiverFrame& frame) { return Ignore(router, frame); }
  virtual ~ReceiverMessageListener() = default;

  static uint8_t Ignore(ReceiverMessageRouter&, const ReceiverFrame&) { return 0; }
};

// A handler: the slot of a listener that the router calls for one type.
using ReceiverHandler = uint8_t (ReceiverMessageListener::*)(ReceiverMessageRouter&, const ReceiverFrame&);

// The slot that handles type 1..27; null for any other type.
ReceiverHandler ReceiverSlotOf(int type);

}  // namespace ostrel
