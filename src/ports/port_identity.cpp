/*
 * Turns the ID strings of a serial port into a USB identity, and that identity or the driver's
 * name into the text shown in the list. UsbIdentityOf parses the IDs, KnownDeviceOf looks the
 * result up in the table, and PortLabel falls back from the table to ID prefixes and then to the
 * friendly name.
 */
#include "ports/port_identity.h"

#include <algorithm>

namespace tamrik {
namespace {

// Between the name and the label in the list's items.
constexpr std::string_view kLabelSeparator = " \xE2\x80\x94 ";  // an em dash with a blank each side

bool StartsWithNoCase(std::string_view text, std::string_view head) {
  return text.size() >= head.size() && PortNameUpper(text.substr(0, head.size())) == PortNameUpper(head);
}

std::size_t FindNoCase(std::string_view text, std::string_view what) {
  // The position is found in the upper-case copy but used on the original text, so PortNameUpper
  // must keep the length.
  const std::string upper = PortNameUpper(text);
  return upper.find(PortNameUpper(what));
}

// Four hexadecimal digits after `key` ("VID_") in the ID.
std::optional<std::uint16_t> HexAfter(std::string_view id, std::string_view key, std::size_t* end = nullptr) {
  const std::size_t at = FindNoCase(id, key);
  if (at == std::string_view::npos || id.size() < at + key.size() + 4) return std::nullopt;
  unsigned value = 0;
  for (char c : id.substr(at + key.size(), 4)) {
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return std::nullopt;
    // For "1A86" the value goes 1, 26, 424, 6790, which is 0x1A86.
    value = value * 16 + static_cast<unsigned>(digit);
  }
  if (end != nullptr) *end = at + key.size() + 4;
  return static_cast<std::uint16_t>(value);
}

std::string SerialIn(std::string_view id, std::size_t after_product) {
  // In FTDIBUS\VID_0403+PID_6001+A50285BI\0000 the index after 6001 is at a "+", and the serial
  // number runs to the next "+" or backslash: A50285BI.
  if (after_product < id.size() && id[after_product] == '+') {
    const std::string_view rest = id.substr(after_product + 1);
    return std::string(rest.substr(0, rest.find_first_of("+\\")));
  }
  const std::size_t first = id.find('\\');
  const std::size_t second = first == std::string_view::npos ? first : id.find('\\', first + 1);
  if (second == std::string_view::npos) return {};
  const std::string_view last = id.substr(second + 1);
  // USB\VID_2341&PID_0043\7583 gives "7583", while a last part such as 5&2A3B&0&2 is the system's
  // numbering and gives an empty serial number.
  if (last.empty() || last.find_first_of("&\\") != std::string_view::npos) return {};
  return std::string(last);
}

// The backslash belongs to the prefix, so an ID that starts with USBSTOR does not pass.
bool IsUsb(std::string_view id) { return StartsWithNoCase(id, "USB\\") || StartsWithNoCase(id, "FTDIBUS\\"); }

}  // namespace

std::optional<UsbIdentity> UsbIdentityOf(const SerialPort& port) {
  // The instance ID carries the serial number; the hardware ID never does.
  for (const std::string* id : {&port.device_id, &port.hardware_id}) {
    if (!IsUsb(*id)) continue;
    std::size_t end = 0;
    const std::optional<std::uint16_t> vendor = HexAfter(*id, "VID_");
    const std::optional<std::uint16_t> product = HexAfter(*id, "PID_", &end);
    // Both numbers are needed; an instance ID that lacks one leaves the hardware ID to be tried.
    if (!vendor || !product) continue;
    return UsbIdentity{*vendor, *product, id == &port.device_id ? SerialIn(*id, end) : std::string()};
  }
  return std::nullopt;
}

const KnownUsbDevice* KnownDeviceOf(const SerialPort& port) {
  const std::optional<UsbIdentity> usb = UsbIdentityOf(port);
  if (!usb) return nullptr;
  const auto it = std::find_if(kKnownUsbDevices.begin(), kKnownUsbDevices.end(), [&](const KnownUsbDevice& d) {
    return d.vendor == usb->vendor && d.product == usb->product;
  });
  // The pointer leads into the constant table, so it stays valid after the port is gone.
  return it == kKnownUsbDevices.end() ? nullptr : &*it;
}

std::string PortLabel(const SerialPort& port, const Texts& texts) {
  if (const KnownUsbDevice* known = KnownDeviceOf(port)) return std::string(known->name);
  for (const std::string* id : {&port.device_id, &port.hardware_id}) {
    if (StartsWithNoCase(*id, "BTHENUM\\")) return std::string(kBluetoothPortLabel);
    if (StartsWithNoCase(*id, "ACPI\\PNP0501")) return std::string(texts[TextId::kOwnPortLabel]);
  }
  // "USB-SERIAL CH340 (COM5)": the port's own name in brackets at the end goes.
  std::string_view name = port.friendly_name;
  // In "USB-SERIAL CH340 (COM5)" open is 16 and the size 23, so the 4 characters from 18, "COM5",
  // are tested. Brackets around something that is not a port name stay.
  if (const std::size_t open = name.rfind(" ("); open != std::string_view::npos && name.ends_with(')') &&
                                                 PortNumber(name.substr(open + 2, name.size() - open - 3)))
    name = name.substr(0, open);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

std::string PortItemText(const SerialPort& port, const Texts& texts) {
  const std::string label = PortLabel(port, texts);
  return label.empty() ? port.name : port.name + std::string(kLabelSeparator) + label;
}

}  // namespace tamrik
