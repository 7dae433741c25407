/*
 * Tests how the texts the system keeps about a serial port become a short label, a USB identity
 * and the line shown in the port list. A table feeds each set of texts to PortLabel and
 * UsbIdentityOf through one SerialPort, so both answers are checked on the same input. A second
 * test checks how PortItemText joins the port's name and label. The printer ahead of them makes a
 * failed identity comparison readable.
 */
#include "ports/port_identity.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tamrik {

// Stands in UsbIdentity's own namespace, outside the unnamed one, because GoogleTest finds it by
// argument-dependent lookup. The numbers are hexadecimal without leading zeros, so product 0x0043
// prints as 43.
void PrintTo(const UsbIdentity& id, std::ostream* os) {
  *os << std::hex << id.vendor << ":" << id.product << " serial '" << id.serial << "'";
}

namespace {

// What the system's device information says of a port, to the label the list shows and the
// USB identity the list follows a board by.
TEST(PortIdentity, DeviceTextsGiveTheLabelAndTheUsbIdentity) {
  const struct Case {
    // Its last part is the serial number, kept in the case it was written in, unless the system
    // made it up: 5&2B2E3F4&0&2 gives an empty serial.
    const char* device_id;
    const char* hardware_id;
    const char* friendly_name;
    // A known device or bus decides the label even when there is a friendly name. Otherwise the
    // friendly name is used, less a closing "(COM11)"; "(COMx)" has no number and stays, and
    // "(COM3)" alone stays because cutting it would leave nothing.
    const char* label;
    // Set only when both IDs can be read as four hex digits: VID_23, PID_00 and VID_ZZZZ give
    // none. No identity differs from an identity with an empty serial.
    std::optional<UsbIdentity> usb;
  } cases[] = {
      {R"(USB\VID_2341&PID_0043\75833353035351F0B0A1)", R"(USB\VID_2341&PID_0043&REV_0001)", "Arduino Uno (COM3)",
       "Arduino Uno", UsbIdentity{0x2341, 0x0043, "75833353035351F0B0A1"}},
      {R"(usb\vid_2a03&pid_0043\85036313530351d0e1c1)", "", "", "Arduino Uno",  // lower case
       UsbIdentity{0x2A03, 0x0043, "85036313530351d0e1c1"}},
      {R"(USB\VID_2341&PID_0001\64935343233351E0E1F0)", "", "", "Arduino Uno", UsbIdentity{0x2341, 0x0001, "64935343233351E0E1F0"}},
      {R"(USB\VID_2341&PID_0243\1)", "", "", "Arduino Uno", UsbIdentity{0x2341, 0x0243, "1"}},
      {R"(USB\VID_2341&PID_0042\557363037383517041A1)", "", "Arduino Mega 2560 (COM4)", "Arduino Mega",
       UsbIdentity{0x2341, 0x0042, "557363037383517041A1"}},
      {R"(USB\VID_2A03&PID_0010\X)", "", "", "Arduino Mega", UsbIdentity{0x2A03, 0x0010, "X"}},
      {R"(USB\VID_2341&PID_0242\X)", "", "", "Arduino Mega", UsbIdentity{0x2341, 0x0242, "X"}},
      // The system numbers a device without a serial number itself: no serial.
      {R"(USB\VID_1A86&PID_7523\5&2B2E3F4&0&2)", R"(USB\VID_1A86&PID_7523&REV_0264)", "USB-SERIAL CH340 (COM5)",
       "CH340", UsbIdentity{0x1A86, 0x7523, ""}},
      {R"(USB\VID_1A86&PID_55D4\5434011234)", "", "USB-Enhanced-SERIAL CH9102 (COM6)", "CH9102",
       UsbIdentity{0x1A86, 0x55D4, "5434011234"}},
      // FTDI's own bus joins the serial number to the IDs with "+".
      {R"(FTDIBUS\VID_0403+PID_6001+A50285BIA\0000)", R"(FTDIBUS\COMPORT&VID_0403&PID_6001)",
       "USB Serial Port (COM7)", "FTDI", UsbIdentity{0x0403, 0x6001, "A50285BIA"}},
      {R"(FTDIBUS\VID_0403+PID_6015+DN01ABCDA\0000)", "", "", "FTDI", UsbIdentity{0x0403, 0x6015, "DN01ABCDA"}},
      {R"(USB\VID_10C4&PID_EA60\0001)", "", "Silicon Labs CP210x USB to UART Bridge (COM9)", "CP210x",
       UsbIdentity{0x10C4, 0xEA60, "0001"}},
      {R"(USB\VID_067B&PID_2303\6&1234ABCD&0&1)", "", "Prolific USB-to-Serial Comm Port (COM10)", "PL2303",
       UsbIdentity{0x067B, 0x2303, ""}},
      // One interface of a composite device.
      {R"(USB\VID_2341&PID_0043&MI_00\6&2A3B4C5D&0&0000)", R"(USB\VID_2341&PID_0043&REV_0001&MI_00)", "",
       "Arduino Uno", UsbIdentity{0x2341, 0x0043, ""}},
      // The hardware ID alone: the identity without a serial number.
      {"", R"(USB\VID_1A86&PID_7523&REV_0264)", "", "CH340", UsbIdentity{0x1A86, 0x7523, ""}},
      // Not in the table: the driver's name without the port's.
      {R"(USB\VID_1234&PID_5678\ABC)", "", "Gadget Serial (COM11)", "Gadget Serial", UsbIdentity{0x1234, 0x5678, "ABC"}},
      {R"(USB\VID_2341\123)", "", "Serial (COM12)", "Serial", std::nullopt},  // no product ID
      {R"(USB\VID_ZZZZ&PID_0043\1)", "", "", "", std::nullopt},
      {R"(USB\VID_23)", "", "", "", std::nullopt},
      {R"(USB\VID_2341&PID_00)", "", "", "", std::nullopt},
      {R"(BTHENUM\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\7&3A6E2B1&0&001122334455_C00000000)",
       R"(BTHENUM\{00001101-0000-1000-8000-00805f9b34fb}_LOCALMFG&0002)", "Standard Serial over Bluetooth link (COM13)",
       "Bluetooth", std::nullopt},
      {"", R"(bthenum\{00001101-0000-1000-8000-00805f9b34fb})", "", "Bluetooth", std::nullopt},
      {R"(ACPI\PNP0501\0)", R"(ACPI\PNP0501)", "Communications Port (COM1)", "порт компьютера", std::nullopt},
      {"", "", "Prolific USB-to-Serial Comm Port (COM14)", "Prolific USB-to-Serial Comm Port", std::nullopt},
      {"", "", "Virtual Port", "Virtual Port", std::nullopt},
      {"", "", "Port (COMx)", "Port (COMx)", std::nullopt},
      {"", "", "(COM3)", "(COM3)", std::nullopt},
      {"", "", "", "", std::nullopt},
      {"garbage", "\\\\&&", "", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device_id) + " | " + c.hardware_id + " | " + c.friendly_name);
    // The name is COM3 in every row while friendly names carry other numbers, so the port's suffix
    // must be cut by its form, not by comparing it with the name.
    const SerialPort port{"COM3", c.device_id, c.hardware_id, c.friendly_name};
    // The language shows in the ACPI\PNP0501 row, whose label is a translated text.
    EXPECT_EQ(PortLabel(port, Texts(Language::kRussian)), c.label);
    EXPECT_EQ(UsbIdentityOf(port), c.usb);
  }
}

// The bytes E2 80 94 are a long dash in UTF-8. The space after them also ends the last hex escape,
// which would otherwise take in the A of the label as one more digit. A port without a label gets
// neither dash nor trailing space.
TEST(PortIdentity, ItemTextIsTheNameThenTheLabel) {
  const Texts ru(Language::kRussian);
  EXPECT_EQ(PortItemText({"COM8", R"(USB\VID_2341&PID_0043\A)", "", ""}, ru), "COM8 \xE2\x80\x94 Arduino Uno");
  EXPECT_EQ(PortItemText({"COM3", "", "", ""}, ru), "COM3");
  EXPECT_EQ(PortItemText({"COM1", R"(ACPI\PNP0501\0)", "", ""}, Texts(Language::kEnglish)), "COM1 \xE2\x80\x94 built-in serial port");
}

}  // namespace
}  // namespace tamrik
