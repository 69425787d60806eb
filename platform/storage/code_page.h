// Names on the device are text in its single-byte code page (Windows-1252);
// the host's file names are UTF-8. These convert between the two and fold
// letter case the way the device compares names.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::storage {

// Upper-case folding of one Windows-1252 byte: a-z to A-Z, 0x9A to 0x8A,
// 0x9C to 0x8C, 0xE0..0xFE (except 0xF7) to 0xC0..0xDE, 0xFF to 0x9F; every
// other byte is left as it is.
unsigned char FoldUpperCp1252(unsigned char c);

// True when both names are equal after folding every byte.
bool EqualNoCase(std::string_view a, std::string_view b);

// Device text to a host name and back. Empty when the text has a byte or a
// character that the other side cannot hold (an unassigned byte of the code
// page, a host name with characters outside it, invalid UTF-8).
std::optional<std::string> DeviceToHostName(std::string_view deviceName);
std::optional<std::string> HostToDeviceName(std::string_view hostName);

}  // namespace ostrel::storage
