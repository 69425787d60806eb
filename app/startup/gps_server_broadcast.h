// The two window messages that tell the device's GPS data server (another
// process) to step aside while this program runs and to come back when it
// ends. Each is registered by name and posted to every top-level window with
// both parameters 0.
#pragma once

namespace ostrel {

inline constexpr const char kGpsServerShutdownMessage[] = "QD_SHUTDOWN_GPS_DATA_SERVER";
inline constexpr const char kGpsServerStartupMessage[] = "QD_STARTUP_GPS_DATA_SERVER";

void BroadcastGpsServerShutdown();
void BroadcastGpsServerStartup();

}  // namespace ostrel
