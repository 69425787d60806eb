// Bytes from the receiver's port: framed by the router, checked by each
// type's validator and decoded by the program's handlers into the fix,
// satellite, almanac, ephemeris, SBAS and epoch stores.
#include <cstdint>

#include "tests/fuzz/support/fuzz_receiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ostrel::fuzz::ResetReceiverState();
  ostrel::fuzz::FeedReceiverBytes(data, size);
  return 0;
}
