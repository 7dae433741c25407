// The serial ports the system has, as its own list names them, with what it knows of the
// device behind each. Nothing here opens a port: opening an Arduino's port resets the board
// (the open raises DTR), and the port a running avrdude holds would not open at all.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamrik {

inline constexpr int kFirstPortNumber = 1;
inline constexpr int kLastPortNumber = 256;

struct SerialPort {
  std::string name;           // "COM3": upper case, 1 to 256
  std::string device_id;      // the device's instance ID: "USB\VID_2341&PID_0043\75833...", or empty
  std::string hardware_id;    // the device's first hardware ID: "USB\VID_2341&PID_0043&REV_0001", or empty
  std::string friendly_name;  // the driver's name for it: "Arduino Uno (COM3)", or empty

  bool operator==(const SerialPort&) const = default;
};

// The number of a port name "COM1" to "COM256" (any letter case, no leading zero), or none.
std::optional<int> PortNumber(std::string_view name);

// A name in upper case: "Com3" becomes "COM3". Port names are plain ASCII.
std::string PortNameUpper(std::string_view name);

// The port names among the entries of the system's list: those that name a port 1 to 256,
// in upper case, each once, in number order.
std::vector<std::string> SystemPortNames(std::span<const std::string> entries);

}  // namespace tamrik
