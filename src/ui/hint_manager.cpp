#include "ui/hint_manager.h"

#include "core/display_scale.h"

namespace tamrik {

HintLayout HintLayoutFor(HintLook look, int dpi) {
  if (look == HintLook::kReading) return {ScaleToDpi(HintSettings::kReadingWidth, dpi), HintSettings::kReadingTimeMs};
  // -1 is no limit at all, not a length: it is not scaled.
  const int width = HintSettings::kMaxWidth < 0 ? HintSettings::kMaxWidth : ScaleToDpi(HintSettings::kMaxWidth, dpi);
  return {width, HintSettings::kShowTimeMs};
}

}  // namespace tamrik
