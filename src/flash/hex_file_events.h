// What the HEX file's watch reports, handed on in its order: to the flash runs first (a read on
// its way is made again; what waits for the file named before ends), then to auto-flash (the
// change shown and the delay started, or a pending delay dropped for another file).
#pragma once

#include "flash/auto_flash.h"
#include "flash/flash_run.h"

namespace tamrik {

class HexFileEvents {
 public:
  HexFileEvents(FlashRunner& runs, AutoFlash& auto_flash) : runs_(runs), auto_flash_(auto_flash) {}

  void OnRewritten() {
    runs_.OnHexRewritten();
    auto_flash_.OnHexRewritten();
  }
  void OnPathChanged() {
    runs_.OnHexPathChanged();
    auto_flash_.OnHexPathChanged();
  }

 private:
  FlashRunner& runs_;
  AutoFlash& auto_flash_;
};

}  // namespace tamrik
