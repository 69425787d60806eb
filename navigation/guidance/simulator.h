// The navigation simulator: while StatusFlags bit 0x10000 is set, every
// periodic step (700 ms) moves the position from the last fix toward the
// current target (or along a chosen heading), builds a full fix and
// velocity and runs them through the fix pipeline and the navigation
// update, as a receiver fix would. In automatic mode it lays out a
// demonstration route (route 19 through SIM001, SIM002 and SIM003) around
// the present position. Runs on the GUI thread.
#pragma once
#include <cstdint>

namespace ostrel {

constexpr uint8_t kSimulatorUserHeading = 2;  // mode: fixed heading and speed
constexpr int kSimulatorRoute = 19;
constexpr float kSimulatorAutoSpeed = 11.176f;        // m/s (25 mph)
constexpr float kSimulatorAutoHeading = 2.3561945f;   // 135 degrees

// Switches simulation on (mode 2: the given heading and speed); 1, or 0
// without a current fix or when the demonstration waypoints cannot be
// stored.
int CreateSimulatorRoute(uint8_t mode, float speed, float heading, bool keepTargets);
// One simulated fix.
void RunSimulatorStep();
// Ends simulation when it is on (shutdown, setup screen); the fix it started
// from becomes the initial fix record.
void StopSimulator();
// Deletes the demonstration route and its waypoints when they exist.
void RemoveSimulatorRoute();

}  // namespace ostrel
