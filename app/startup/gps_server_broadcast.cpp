/*
 * Turns a message name into its registered number and posts that; both public calls share this
 * path.
 */
#include "app/startup/gps_server_broadcast.h"

#include "platform/win/message_loop.h"

namespace ostrel {
namespace {

void BroadcastNamed(const char* name) {
  uint32_t message = win::RegisterWindowMessage(name);
  // Zero means the registration failed.
  if (message != 0) win::BroadcastMessage(message, 0, 0);
}

}  // namespace

void BroadcastGpsServerShutdown() { BroadcastNamed(kGpsServerShutdownMessage); }

void BroadcastGpsServerStartup() { BroadcastNamed(kGpsServerStartupMessage); }

}  // namespace ostrel
