#include "ui/main_window_layout.h"

namespace tamrik {

const ControlSpec& SpecOf(ControlId id) {
  for (const ControlSpec& spec : kControls)
    if (spec.id == id) return spec;
  return kControls.front();  // unreachable: every id has a row
}

}  // namespace tamrik
