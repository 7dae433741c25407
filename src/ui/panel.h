// The two heights of the main window (the parameters panel shown or not) and its two looks
// (opaque and ordinary, or see-through and topmost).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/data.h"
#include "core/timer.h"
#include "ui/main_window_layout.h"

namespace tamrik {

// What the panel and the fade act on: the main window itself.
class FormView {
 public:
  virtual ~FormView() = default;
  // Outer height; left edge, top edge and width stay.
  virtual void SetWindowHeight(int height) = 0;
  // In the topmost band or back among ordinary windows; position and size stay.
  virtual void SetTopmost(bool topmost) = 0;
  // 255 is fully opaque.
  virtual void SetOpacity(std::uint8_t alpha) = 0;
};

// The conversions every caller holding a value goes through: the height is ToInteger(v),
// topmost is IsTrue(v), the opacity is ToInteger(v) taken modulo 256.
void SetWindowHeight(FormView& view, const TData& v);
void SetTopmost(FormView& view, const TData& v);
void SetOpacity(FormView& view, const TData& v);

struct PanelHeights {
  static constexpr std::int32_t kClosed = FormGeometry::kCollapsedHeight;
  static constexpr std::int32_t kOpen = FormGeometry::kOpenHeight;
};

// Which height is current. The panel is no window of its own: it is the lower part of the
// main window, shown by making the window taller.
class PanelSwitch {
 public:
  explicit PanelSwitch(FormView& view) : view_(view) {}

  bool is_open() const { return open_; }
  // The current state's value: its height.
  std::int32_t value() const { return open_ ? PanelHeights::kOpen : PanelHeights::kClosed; }

  void TogglePanel();
  // Only from closed.
  void OpenPanel();
  // Only from open.
  void ClosePanel();

 private:
  FormView& view_;
  bool open_ = false;
};

// The window is shown at whatever height it was stored with; 100 ms after the start it shrinks
// to its strip of buttons (the panel closed, the closed height set). A file handed over before
// then (a fresh copy started with a file) collapses it at once instead: the panel that the
// file is about to open must not be closed under it 100 ms later.
class StartCollapse {
 public:
  static constexpr std::uint32_t kDelayMs = 100;
  StartCollapse(TimerFactory& timers, FormView& view, PanelSwitch& panel);

  // The start's collapse timer.
  void Start() { timer_->Start(); }
  // Before a handed-over file is taken.
  void BeforeHandOver();

 private:
  void Collapse();

  FormView& view_;
  PanelSwitch& panel_;
  std::unique_ptr<OneShotTimer> timer_;
};

struct FadeLooks {
  // Opacity by the state's index: off, on.
  static constexpr std::array<std::int32_t, 2> kOpacities = {255, 180};
};

// Off: opaque and ordinary. On: 180/255 opaque and topmost.
class FadeToggle {
 public:
  explicit FadeToggle(FormView& view) : view_(view) {}

  bool is_on() const { return on_; }
  std::int32_t index() const { return on_ ? 1 : 0; }

  // Topmost first, then the opacity of the new state.
  void ToggleFade();

 private:
  FormView& view_;
  bool on_ = false;
};

}  // namespace tamrik
