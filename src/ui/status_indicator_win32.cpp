/*
 * Hands out the animations as spans straight over the module's resource memory, with no copy made.
 * The number in a resource's name is its slot: STREAM3 fills streams[3], and a gap does not shift
 * the others.
 */
#include "ui/status_indicator_win32.h"

#include <string>

namespace tamrik::win32 {
namespace {
constexpr WORD kAnimationResourceType = 100;
}  // namespace

StatusIndicator::Streams LoadAnimationStreams() {
  StatusIndicator::Streams streams{};
  HMODULE module = ::GetModuleHandleW(nullptr);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::string digits = std::to_string(i);  // ASCII: widened one by one (see LoadNumberedBitmap)
    const std::wstring name = L"STREAM" + std::wstring(digits.begin(), digits.end());
    HRSRC info = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(kAnimationResourceType));
    if (info == nullptr) continue;
    HGLOBAL data = ::LoadResource(module, info);
    // LockResource gives null for a null handle, so a failed load also leaves the span empty.
    const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(data));
    if (bytes != nullptr) streams[i] = {bytes, ::SizeofResource(module, info)};
  }
  return streams;
}

}  // namespace tamrik::win32
