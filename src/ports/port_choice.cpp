/*
 * Chooses a port from a scan only when the choice is unambiguous. Both public functions put their
 * test through OnlyOne, so the result is an index into the span of current ports, or nothing.
 */
#include "ports/port_choice.h"

#include <algorithm>

#include "ports/port_identity.h"

namespace tamrik {
namespace {

bool Listed(std::span<const SerialPort> ports, const std::string& name) {
  return std::any_of(ports.begin(), ports.end(), [&](const SerialPort& p) { return p.name == name; });
}

// The index of the one port that passes, or nothing when none or several do.
template <typename Test>
std::optional<std::size_t> OnlyOne(std::span<const SerialPort> ports, Test passes) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < ports.size(); ++i) {
    if (!passes(ports[i])) continue;
    // A second match ends the search: two candidates count the same as none.
    if (found) return std::nullopt;
    found = i;
  }
  return found;
}

}  // namespace

std::optional<std::size_t> FollowedPort(std::span<const SerialPort> before, std::span<const SerialPort> now,
                                        const SerialPort& gone) {
  const std::optional<UsbIdentity> identity = UsbIdentityOf(gone);
  // A port still listed under its old name has not moved, so nothing is followed.
  if (!identity || identity->serial.empty() || Listed(now, gone.name)) return std::nullopt;
  // The whole identity is compared, serial number included; a port without an identity never
  // equals the one held here.
  return OnlyOne(now, [&](const SerialPort& p) { return !Listed(before, p.name) && UsbIdentityOf(p) == identity; });
}

std::optional<std::size_t> OnlyKnownBoard(std::span<const SerialPort> now) {
  return OnlyOne(now, [](const SerialPort& p) { return KnownDeviceOf(p) != nullptr; });
}

}  // namespace tamrik
