// Which port the list selects after a scan, beyond selecting the stored one by name: the
// board that has come back on another number, and the one board of a first start.
#pragma once

#include <optional>
#include <span>

#include "ports/serial_port.h"

namespace tamrik {

// The stored port `gone`, as it was last listed, is not in `now`. When gone's USB identity
// carries a serial number and exactly one port of `now` that was not in `before` has that
// identity (vendor, product and serial number), that is the same board in another USB socket:
// its index. Nothing for a port without USB identity or serial number: two boards of a kind
// without one (CH340s) cannot be told apart, and following the wrong one would flash it.
std::optional<std::size_t> FollowedPort(std::span<const SerialPort> before, std::span<const SerialPort> now,
                                        const SerialPort& gone);

// With no port stored: the one port that the identity table names as a board or USB-serial
// adapter, when there is exactly one.
std::optional<std::size_t> OnlyKnownBoard(std::span<const SerialPort> now);

}  // namespace tamrik
