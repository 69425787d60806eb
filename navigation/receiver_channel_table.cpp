#include "navigation/receiver_channel_table.h"

namespace ostrel {

// Weak: the receiver link's definition replaces it when linked.
__attribute__((weak)) int CountTrackingChannels() { return 0; }

}  // namespace ostrel
