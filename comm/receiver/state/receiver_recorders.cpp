#include "comm/receiver/state/receiver_recorders.h"

namespace ostrel {
namespace {

// Set once at start, before the link's threads run; read by them.
ReceiverRecorders recorders;

}  // namespace

void SetReceiverRecorders(const ReceiverRecorders& set) { recorders = set; }

const ReceiverRecorders& GetReceiverRecorders() { return recorders; }

}  // namespace ostrel
