/*
 * Does nothing and counts 0 ports, whatever the call order.
 */
#include "comm/serial_port_hub.h"

namespace ostrel {

void DiscoverSerialPorts() {}

void SerialPortHub::OpenAll() {}

void SerialPortHub::CloseAll() {}

int SerialPortHub::GetPortCount() { return 0; }

}  // namespace ostrel
