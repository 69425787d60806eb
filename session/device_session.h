// A device root opened for a desktop tool: its lock taken, and its
// MEMORY.DAT brought into the program's stores with the program's own
// start-up steps (module_initialisers.h) and saved back with the program's
// own save.
//
// The stores (settings, waypoints, routes, track log ...) are the program's
// one instance each, reached through their accessors, and the storage layer
// they are read and saved through names one root: a session that loads its
// root's MEMORY.DAT makes its root the storage layer's and holds the stores
// until another session loads. A save refuses while another session holds
// them, so no root is ever saved with another root's records. Jobs need
// none of that: a job file is read and written as a value, on any root
// (job_files.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "session/device_root.h"

namespace ostrel::session {

class DeviceSession {
 public:
  DeviceSession() = default;
  ~DeviceSession();
  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // Opens the root: it must have its internal folder, and its lock is taken.
  // False with the reason naming the root when it is no device root or the
  // program (or another tool) works on it.
  bool Open(const std::filesystem::path& root, std::string& error);
  bool IsOpen() const { return lock_.IsHeld(); }
  const DeviceRoot& Root() const { return root_; }

  // Brings the root's MEMORY.DAT into the stores as the program's start-up
  // does, from the state of a device without one (nothing of a root loaded
  // before stays); a root without MEMORY.DAT gets the factory state. False
  // with the reason when the session is not open, the file is there but not
  // one the program reads, or its waypoints, routes, track log, waypoint
  // messages, user datums or user grids do not pass the start-up checks
  // (the program would reset them, and a save would lose them).
  bool LoadStores(std::string& error);
  // This session's root is the one the stores hold.
  bool HoldsStores() const;
  // Saves the stores into the root's MEMORY.DAT with the program's save
  // (written beside it, then renamed over it). False with the reason when
  // the stores hold another root's, or the save failed (the old file stays;
  // without one before, none is left).
  bool SaveStores(std::string& error);

 private:
  DeviceRoot root_;
  RootLock lock_;
  uint64_t id_ = 0;
};

}  // namespace ostrel::session
