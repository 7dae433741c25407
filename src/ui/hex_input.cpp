#include "ui/hex_input.h"

#include "settings/settings.h"

namespace tamrik {

void HexInput::OnBoxChanged() {
  if (silent_) return;
  Report(box_.Text(), Source::kTyped);
}

void HexInput::Report(const std::string& text, Source source) {
  WriteSetting(store_, kHexSetting, TData(text));
  Apply(text, source);
}

void HexInput::ApplyHexPath(const TData& path) { Apply(ToText(path), Source::kSet); }

void HexInput::Apply(const std::string& path, Source source) {
  formatter_.Compose();
  if (source == Source::kTyped)
    watcher_.TakeTypedPath(CleanHexPath(path));
  else
    watcher_.TakePath(CleanHexPath(path));
  SilentSet(path);
}

void HexInput::SilentSet(std::string_view text) {
  // The flag covers exactly the set: a box that raises no change for an unchanged text must
  // not leave it standing to swallow the user's next keystroke.
  silent_ = true;
  box_.SetText(text);
  silent_ = false;
}

void HexInput::NormalSet(std::string_view text) {
  // Reported once, also when the text equals the old one (a file dropped again is applied again).
  SilentSet(text);
  Report(std::string(text), Source::kSet);
}

void HexInput::Drop(std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    panel_.OpenPanel();
    NormalSet(path);
  }
}

}  // namespace tamrik
