// Auto-flash: a rewrite of the HEX file shows "Прошивка изменилась!" and starts a 2000 ms
// delay, at whose end a flash run starts when the tool is in auto-flash mode.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/data.h"
#include "core/timer.h"
#include "flash/flash_run.h"
#include "flash/mode_toggle.h"
#include "settings/settings_store.h"

namespace tamrik {

// The flash modes, as the auto setting holds them.
enum class AutoMode : std::int32_t { kManual = 0, kAuto = 1 };

struct AutoFlashTimings {
  static constexpr std::uint32_t kChangeDelayMs = 2000;
};

// The mode pair (AutoFlashButton: auto-flash, FlashButton: manual) and the change delay.
class AutoFlash {
 public:
  struct Parts {
    TimerFactory& timers;
    SettingsStore& store;
    FlashStatusSink& status;
    std::function<void()> start_flash_run;
    std::function<void(bool)> show_auto_flash_button;
    std::function<void(bool)> show_flash_button;
  };
  explicit AutoFlash(Parts parts);

  // The stored value (ModeToggle::Apply): AutoFlashButton names auto-flash, FlashButton manual.
  void ApplyAutoMode(const TData& value);
  // A click on a mode button: AutoFlashButton picks manual, FlashButton auto-flash.
  void PickAutoMode(AutoMode mode);
  // The HEX file was rewritten: "Прошивка изменилась!", and the change delay starts unless it
  // runs already (later rewrites neither restart nor extend it).
  void OnHexRewritten();
  // The HEX path now names another file: a pending delay ends without a run (it would flash
  // whatever the box holds by then); a rewrite of the new file starts a delay of its own.
  void OnHexPathChanged();

  // 0 in auto-flash mode, 1 in manual mode (anything else after a hand-edited setting).
  std::int32_t manual_state() const { return mode_.state(); }
  bool delay_running() const { return change_delay_->IsRunning(); }

 private:
  void OnChangeDelayOver();

  Parts parts_;
  ModeToggle mode_;
  std::unique_ptr<OneShotTimer> change_delay_;
};

}  // namespace tamrik
