/*
 * Hands out static states by reference; a bad index gets a per-thread closed state, reset on each
 * call.
 */
#include "frame/storage/map_container_state.h"

namespace ostrel {

ContainerFileState& GetContainerFileState(int container) {
  static ContainerFileState states[kMapContainerCount];
  if (container < 0 || container >= kMapContainerCount) {
    thread_local ContainerFileState closed;
    closed = {};
    return closed;
  }
  return states[container];
}

}  // namespace ostrel
