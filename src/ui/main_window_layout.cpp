#include "ui/main_window_layout.h"

namespace tamrik {

const ControlSpec& SpecOf(ControlId id) {
  for (const ControlSpec& spec : kControls)
    if (spec.id == id) return spec;
  return kControls.front();  // unreachable: every id has a row
}

namespace {
constexpr int kDesignLengths[] = {FormGeometry::kWidth, FormGeometry::kHeight, FormGeometry::kCollapsedHeight,
                                  FormGeometry::kOpenHeight};
}  // namespace

int LengthFromStore(int stored, int dpi) {
  for (const int length : kDesignLengths)
    if (ScaleToDpi(length, dpi) == stored) return stored;
  for (int from = kDesignDpi; from <= 3 * kDesignDpi; from += kDesignDpi / 4)
    for (const int length : kDesignLengths)
      if (ScaleToDpi(length, from) == stored) return ScaleToDpi(length, dpi);
  return stored;
}

int RescaledWindowLength(int pixels, int from_dpi, int to_dpi) {
  for (const int length : kDesignLengths)
    if (ScaleToDpi(length, from_dpi) == pixels) return ScaleToDpi(length, to_dpi);
  if (from_dpi <= 0) return pixels;
  const long long product = static_cast<long long>(pixels) * to_dpi;
  return static_cast<int>((product + from_dpi / 2) / from_dpi);
}

}  // namespace tamrik
