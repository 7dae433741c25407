// The start of a normal run: the stored settings come back in a fixed order, each step with
// all it triggers ending before the next, and nothing is written; then the window's first
// showing. The order makes the parameter line right: the template comes before any
// composition, and the board restore composes last, from the stored board, the port (the
// stored one until the port scan has ended, which composes the line once more) and the
// stored HEX path.
#pragma once

#include "core/data.h"
#include "settings/settings_store.h"

namespace tamrik {

// What each step does; the application carries it out with its parts.
class StartSteps {
 public:
  virtual ~StartSteps() = default;
  virtual void ToggleFade() = 0;                          // topmost and translucent
  virtual void SetParameterTemplate(const TData& text) = 0;
  virtual void RefreshPorts() = 0;                        // the scan starts; the start does not wait for it
  virtual void StartCollapseTimer() = 0;
  virtual void ShowStatus(const TData& index) = 0;
  virtual void ApplyHexPath(const TData& path) = 0;
  virtual void ApplyConsoleMode(const TData& value) = 0;
  virtual void ApplyAutoMode(const TData& value) = 0;
  virtual void RestoreBoard(const TData& name) = 0;
  // The first showing: the stored place and size are applied before the window is first
  // painted, then it shows, then it takes dropped files.
  virtual void LoadPosition() = 0;
  virtual void Show() = 0;
  virtual void AcceptDrops() = 0;
};

// The nine steps that bring the settings back, reading each from the store as its turn comes.
void RunStartSequence(const SettingsStore& store, StartSteps& steps);
// The whole start: the sequence, then the first showing.
void RunStart(const SettingsStore& store, StartSteps& steps);

}  // namespace tamrik
