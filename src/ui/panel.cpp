#include "ui/panel.h"

namespace tamrik {

void SetWindowHeight(FormView& view, const TData& v) { view.SetWindowHeight(ToInteger(v)); }

void SetTopmost(FormView& view, const TData& v) { view.SetTopmost(IsTrue(v)); }

void SetOpacity(FormView& view, const TData& v) {
  // Modulo 256 also for negative values: the low byte of the two's complement.
  view.SetOpacity(static_cast<std::uint8_t>(static_cast<std::uint32_t>(ToInteger(v)) & 0xFFu));
}

void PanelSwitch::TogglePanel() {
  open_ = !open_;
  SetWindowHeight(view_, TData(value()));
}

void PanelSwitch::OpenPanel() {
  if (!open_) TogglePanel();
}

void PanelSwitch::ClosePanel() {
  if (open_) TogglePanel();
}

void FadeToggle::ToggleFade() {
  on_ = !on_;
  SetTopmost(view_, TData(index()));
  SetOpacity(view_, TData(FadeLooks::kOpacities[static_cast<std::size_t>(index())]));
}

StartCollapse::StartCollapse(TimerFactory& timers, FormView& view, PanelSwitch& panel)
    : view_(view), panel_(panel), timer_(timers.CreateTimer(kDelayMs, [this] { Collapse(); })) {}

void StartCollapse::BeforeHandOver() {
  if (!timer_->IsRunning()) return;
  timer_->Stop();
  Collapse();
}

void StartCollapse::Collapse() {
  panel_.ClosePanel();
  SetWindowHeight(view_, TData(FormGeometry::kCollapsedHeight));
}

}  // namespace tamrik
