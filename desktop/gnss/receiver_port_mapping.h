// "GPS2:" of the registry in a device root pointed at a receiver stand-in's
// pty (the receiver emulator's, the gpsd bridge's), and put back when the
// stand-in ends. With several stand-ins on one root the entry names the
// newest running one; when that one ends, it goes back to the next newer
// running one, or to what was there before them all. A stand-in that ends
// while a later one owns the entry leaves it alone. Never is the entry left
// naming a pty that is gone.
//
// The stand-ins that have pointed "GPS2:" of one device root at their ptys
// and are still running are listed, in the order they started, each with
// the host path it found there, in DIR/receiver_emulators.txt: one line a
// stand-in, "PID<tab>START<tab>PTY<tab>EARLIER" (START: the process's start
// time, so that a reused process number is not taken for it). The file and
// the registry are read and changed under an exclusive lock of the device
// root folder, and both are replaced whole, so stand-ins starting and
// ending at the same time on one root never lose each other's changes. One
// killed without a chance to put anything back (SIGKILL) leaves its name in
// the registry, a name that opens nothing now; the next stand-in that
// starts or ends on the root finds it gone and takes it out.
#pragma once
#include <string>
#include <vector>

namespace ostrel::desktop {

struct StandInRecord {
  long pid = 0;
  unsigned long long start = 0;
  std::string pty;
  std::string earlier;
  bool operator==(const StandInRecord&) const = default;
};

// The records of DIR/receiver_emulators.txt, in order. A line is a record
// when it has three tabs or more, its PID is a decimal number above 0 and
// its START a decimal number (digits only, each within its type) and its PTY
// is not empty; EARLIER is the rest of the line. Any other line is damaged
// and says nothing.
std::vector<StandInRecord> ParseStandInRecords(const std::string& text);
// The file's text of records, one line each; a record that no line can
// hold (no PID above 0, an empty PTY or one with a tab or LF, an EARLIER
// with an LF) is left out.
std::string StandInRecordsText(const std::vector<StandInRecord>& records);

class ReceiverPortMapping {
 public:
  // tool names the stand-in in its messages on standard error.
  explicit ReceiverPortMapping(std::string tool);
  // Puts the entry back (Restore) if it is still mapped.
  ~ReceiverPortMapping();
  ReceiverPortMapping(const ReceiverPortMapping&) = delete;
  ReceiverPortMapping& operator=(const ReceiverPortMapping&) = delete;

  // Points "GPS2:" of root's registry at path (a new entry when none).
  bool Map(const std::string& root, const std::string& path);
  // Takes this stand-in (and any that ended without a word) out of the
  // record; when the entry names a pty of theirs, it gets the host path that
  // stands for it now. A pty that is gone (or this one) is named by nothing.
  void Restore();

 private:
  std::string HostPath() const;
  std::string RecordFile() const;

  std::string tool_;
  std::string root_;
  std::string key_;
  StandInRecord own_;
  bool mapped_ = false;
};

}  // namespace ostrel::desktop
