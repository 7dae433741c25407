#include "flash/auto_flash.h"

#include "settings/settings.h"

namespace tamrik {

AutoFlash::AutoFlash(Parts parts)
    : parts_(std::move(parts)),
      mode_(parts_.store, kAutoSetting, parts_.show_auto_flash_button, parts_.show_flash_button),
      change_delay_(parts_.timers.CreateTimer(AutoFlashTimings::kChangeDelayMs, [this] { OnChangeDelayOver(); })) {}

void AutoFlash::ApplyAutoMode(const TData& value) { mode_.Apply(value); }

void AutoFlash::PickAutoMode(AutoMode mode) { mode_.Pick(mode); }

void AutoFlash::OnHexRewritten() {
  parts_.status.ShowStatus(StatusIndex::kChanged);
  change_delay_->Start();  // a running delay keeps its time
}

void AutoFlash::OnHexPathChanged() { change_delay_->Stop(); }

void AutoFlash::OnChangeDelayOver() {
  // The mode in force now counts, not the one when the rewrite was seen.
  if (mode_.Is(AutoMode::kAuto)) parts_.start_flash_run();
}

}  // namespace tamrik
