// What is behind a serial port, told from the system's device information: the USB identity
// of the board or adapter, and the short label the port list shows after the port's name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/texts.h"
#include "ports/serial_port.h"

namespace tamrik {

// A USB device as the system names it: vendor, product and, where the device has one, its
// serial number.
struct UsbIdentity {
  std::uint16_t vendor = 0;
  std::uint16_t product = 0;
  std::string serial;  // empty when the device has none

  bool operator==(const UsbIdentity&) const = default;
};

// The boards and USB-serial adapters known by their vendor and product IDs. To know another,
// add its row here.
struct KnownUsbDevice {
  std::uint16_t vendor;
  std::uint16_t product;
  std::string_view name;
};
inline constexpr std::array kKnownUsbDevices = {
    KnownUsbDevice{0x2341, 0x0043, "Arduino Uno"},   KnownUsbDevice{0x2341, 0x0001, "Arduino Uno"},
    KnownUsbDevice{0x2341, 0x0243, "Arduino Uno"},   KnownUsbDevice{0x2A03, 0x0043, "Arduino Uno"},
    KnownUsbDevice{0x2A03, 0x0001, "Arduino Uno"},   KnownUsbDevice{0x2A03, 0x0243, "Arduino Uno"},
    KnownUsbDevice{0x2341, 0x0042, "Arduino Mega"},  KnownUsbDevice{0x2341, 0x0010, "Arduino Mega"},
    KnownUsbDevice{0x2341, 0x0242, "Arduino Mega"},  KnownUsbDevice{0x2A03, 0x0042, "Arduino Mega"},
    KnownUsbDevice{0x2A03, 0x0010, "Arduino Mega"},  KnownUsbDevice{0x2A03, 0x0242, "Arduino Mega"},
    KnownUsbDevice{0x1A86, 0x7523, "CH340"},         KnownUsbDevice{0x1A86, 0x55D4, "CH9102"},
    KnownUsbDevice{0x0403, 0x6001, "FTDI"},          KnownUsbDevice{0x0403, 0x6015, "FTDI"},
    KnownUsbDevice{0x10C4, 0xEA60, "CP210x"},        KnownUsbDevice{0x067B, 0x2303, "PL2303"},
};

// The labels of ports that are no USB device.
inline constexpr std::string_view kBluetoothPortLabel = "Bluetooth";
// The computer's own port is labelled TextId::kOwnPortLabel.

// The USB identity in a device's IDs: "VID_xxxx" and "PID_xxxx" in any letter case, from the
// instance ID or else the hardware ID; the serial number is the instance ID's last part when
// it is one the device gave (the system's own numbering holds "&"), or the part after the
// product ID where the driver joins them with "+" (FTDIBUS\VID_0403+PID_6001+A50285BI\0000).
std::optional<UsbIdentity> UsbIdentityOf(const SerialPort& port);

// The known device behind the port, or null.
const KnownUsbDevice* KnownDeviceOf(const SerialPort& port);

// What the list shows after the port's name: the known board or adapter, Bluetooth, the
// computer's own port, otherwise the driver's name without its "(COMn)"; empty when nothing
// is known.
std::string PortLabel(const SerialPort& port, const Texts& texts);

// The list's item: the name, then the label when there is one.
std::string PortItemText(const SerialPort& port, const Texts& texts);

}  // namespace tamrik
