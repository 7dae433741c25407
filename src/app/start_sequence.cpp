/*
 * Fixes the order of the start and feeds each step its stored setting; the caller's StartSteps
 * does the work.
 */
#include "app/start_sequence.h"

#include "settings/settings.h"

namespace tamrik {

void RunStartSequence(const SettingsStore& store, StartSteps& steps) {
  steps.ToggleFade();                                                // 1: from before the first showing
  steps.SetParameterTemplate(ReadSetting(store, kParamSetting));    // 2
  steps.RefreshPorts();                                              // 3
  steps.StartCollapseTimer();                                        // 4
  steps.ShowStatus(TData());                                         // 5: nothing counts as the first status
  steps.ApplyHexPath(ReadSetting(store, kHexSetting));               // 6
  steps.ApplyConsoleMode(ReadSetting(store, kConsoleSetting));       // 7
  steps.ApplyAutoMode(ReadSetting(store, kAutoSetting));             // 8
  steps.RestoreBoard(ReadSetting(store, kBoardSetting));             // 9
}

// The position is loaded before Show, so the window first appears in its place and does not jump
// there afterwards. Drops are accepted last, when the stored HEX path has been applied and cannot
// replace a dropped one.
void RunStart(const SettingsStore& store, StartSteps& steps) {
  RunStartSequence(store, steps);
  steps.LoadPosition();
  steps.Show();
  steps.AcceptDrops();
}

}  // namespace tamrik
