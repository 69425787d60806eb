// The table of the device's COM ports, found at start-up, each with its
// reader thread. So far no port is discovered: the hub holds no port, and
// opening and closing them all does nothing.
#pragma once

namespace ostrel {

void DiscoverSerialPorts();

class SerialPortHub {
 public:
  // Opens every discovered port and starts its reader thread.
  static void OpenAll();
  // Stops every reader thread, closes the ports and empties the table.
  static void CloseAll();
  static int GetPortCount();
};

}  // namespace ostrel
