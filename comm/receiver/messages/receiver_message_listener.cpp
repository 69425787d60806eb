/*
 * Translates a message type number into the listener member function that handles it, through a
 * constant table indexed from type 1.
 */
#include "comm/receiver/messages/receiver_message_listener.h"

namespace ostrel {
namespace {

// The order is the contract: the entry at index i serves type i + 1, so a new type must go in at
// its own number. An entry left out at the end would compile as a null pointer.
constexpr ReceiverHandler kSlots[kReceiverHandlerTypes] = {
    &ReceiverMessageListener::OnAlm, &ReceiverMessageListener::OnGga,      &ReceiverMessageListener::OnGll,
    &ReceiverMessageListener::OnGsa, &ReceiverMessageListener::OnGsv,      &ReceiverMessageListener::OnRmc,
    &ReceiverMessageListener::OnVtg, &ReceiverMessageListener::OnZda,      &ReceiverMessageListener::OnSat,
    &ReceiverMessageListener::OnPos, &ReceiverMessageListener::OnMca,      &ReceiverMessageListener::OnMpc,
    &ReceiverMessageListener::OnMbn, &ReceiverMessageListener::OnPbn,      &ReceiverMessageListener::OnSnv,
    &ReceiverMessageListener::OnSng, &ReceiverMessageListener::OnSnw,      &ReceiverMessageListener::OnSba,
    &ReceiverMessageListener::OnIon, &ReceiverMessageListener::OnTim,      &ReceiverMessageListener::OnAck,
    &ReceiverMessageListener::OnNak, &ReceiverMessageListener::OnPrt,      &ReceiverMessageListener::OnObi,
    &ReceiverMessageListener::OnA2d, &ReceiverMessageListener::OnAnyFrame, &ReceiverMessageListener::OnIdle,
};

}  // namespace

ReceiverHandler ReceiverSlotOf(int type) {
  // Type 1 gives OnAlm and type 10 OnPos; callers must expect null for numbers outside the table.
  if (type < 1 || type > kReceiverHandlerTypes) return nullptr;
  return kSlots[type - 1];
}

}  // namespace ostrel
