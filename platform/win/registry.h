// The device registry, kept in the text file registry.txt in the device root:
// one value a line, "key\path\value name = value". A value is text, or a
// number written "dword:" and up to eight hexadecimal digits; text that must
// keep blanks at its ends (or would read as a number) stands in double quotes.
// Blank lines and lines starting with '#' or ';' are comments. Keys and value
// names ignore ASCII case, as the device's do; the file's own spelling is kept.
//
// A key exists while some value lies in it or below it. A damaged line is
// skipped when read and kept as it is when the file is written again. A
// missing file is written with the default contents on first use (the serial
// ports, the device serial number and the device utilities).
//
// The file is read once, and again only when it has changed (its inode, size,
// modification or change time differ, or it had been modified within the
// last tenth of a second when it was read: within one tick of the file
// system's clock), and written whole (a temporary file, flushed, renamed over the old
// one), so edits by hand take effect at the next call.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::win {

// Keys and value names the program and the host layer use.
constexpr const char kActiveDriversKey[] = "DRIVERS\\ACTIVE";  // one subkey per active driver
constexpr const char kDriverNameValue[] = "NAME";              // its port name, "COM1:"
constexpr const char kDriverKeyValue[] = "KEY";                // its driver's key
constexpr const char kVirtualPortDriverKey[] = "Drivers\\BuiltIn\\VSP";
constexpr const char kUsbFunctionDriverKey[] = "Drivers\\BuiltIn\\USBF_Serial";
constexpr const char kPortHostPathValue[] = "HostPath";  // the host device path of a port
constexpr const char kDeviceKey[] = "Ostrel\\Device";
constexpr const char kSerialNumberValue[] = "SerialNumber";
constexpr const char kUtilitiesKey[] = "Ostrel\\Utilities";  // value name = utility file name

enum class RegistryType { kString, kDword };

struct RegistryValue {
  RegistryType type = RegistryType::kString;
  std::string text;     // kString
  uint32_t number = 0;  // kDword
};

// Whether two names are equal but for ASCII letter case, as the registry's
// keys and value names (and the device's file names) compare.
bool EqualNoCase(std::string_view a, std::string_view b);

std::filesystem::path RegistryFilePath();
// How often the file has been read so far (tests and benchmarks).
uint64_t RegistryFileReads();
// The contents of a new registry file.
std::string DefaultRegistryText();

std::optional<RegistryValue> ReadRegistryValue(const std::string& key, const std::string& name);
// Only a value of the asked type is found.
std::optional<std::string> ReadRegistryString(const std::string& key, const std::string& name);
std::optional<uint32_t> ReadRegistryDword(const std::string& key, const std::string& name);

// Sets a value (made when new). False when the file cannot be read or
// written, or when a name or the text cannot be stored in a line (control
// characters, '=' or blanks at the ends of a key part or name, '\' in a name,
// an empty name in no key, a line that would begin with '#' or ';' and so
// read as a comment).
bool WriteRegistryString(const std::string& key, const std::string& name, const std::string& text);
bool WriteRegistryDword(const std::string& key, const std::string& name, uint32_t number);

bool RegistryKeyExists(const std::string& key);
// The names of the direct subkeys of key, in the order they first appear.
std::vector<std::string> EnumRegistrySubkeys(const std::string& key);

// The host device path of a device serial port ("GPS2:"): the HostPath value
// of the active-driver entry whose NAME is the port (case ignored). Empty
// when no entry names it or its path is empty.
std::optional<std::string> PortHostPath(const std::string& portName);

}  // namespace ostrel::win
