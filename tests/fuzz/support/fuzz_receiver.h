// The receiver side of the fuzz targets: the decoders' stores brought back
// to their start, and bytes fed to the router, the program's handlers and the
// receiver commander's (time and date, port and SBAS replies) as the
// receiver's port would deliver them (the port closes after the last).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ostrel {
class ReceiverMessageListener;
}

namespace ostrel::fuzz {

// The device root, factory settings, and every store a receiver frame may
// change reset (no receiver time yet).
void ResetReceiverState();
// Runs the router over the bytes until they are used up. A watcher, when
// given, is called at the router's idle tick before every frame is read.
void FeedReceiverBytes(const uint8_t* data, size_t size, ReceiverMessageListener* watcher = nullptr);

}  // namespace ostrel::fuzz
