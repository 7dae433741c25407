// The HEX path: the text of the HEX box, typed, pasted or dropped on the window. Every change
// the user makes is stored at once and applied: the parameter line is composed anew, the
// watcher follows the file's folder, and the text is put back into the box silently.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/data.h"
#include "flash/board_table.h"
#include "watch/folder_watcher.h"
#include "watch/hex_path.h"
#include "settings/settings_store.h"
#include "ui/panel.h"

namespace tamrik {

// The edit box that holds the path.
class HexBox {
 public:
  virtual ~HexBox() = default;
  virtual std::string Text() const = 0;
  // Replaces the text and keeps the caret where it was. The box reports the change through
  // HexInput::OnBoxChanged before this returns.
  virtual void SetText(std::string_view text) = 0;
};

class HexInput {
 public:
  HexInput(HexBox& box, SettingsStore& store, CommandFormatter& formatter, FolderWatcher& watcher,
           PanelSwitch& panel)
      : box_(box), store_(store), formatter_(formatter), watcher_(watcher), panel_(panel) {}

  // The box's text changed (typing, pasting, deleting, a normal set). Unless the change came
  // from a silent set, the new text is written to the HEX setting, then applied; the watch of
  // a typed path waits for the typing to pause (FolderWatcher::TakeTypedPath).
  void OnBoxChanged();
  // The box lost the focus: a typed path is watched now.
  void OnBoxLeft() { watcher_.TakePendingPath(); }
  // Compose (with the box's text as it is now), the watcher takes the path (as CleanHexPath
  // makes it: the box and the setting keep the text as the user gave it), then the box gets
  // the path by a silent set. At startup the box still holds its earlier text when the line
  // is composed here; the board restore composes it last.
  void ApplyHexPath(const TData& path);
  // Files dropped on the window, in the shell's order: each opens the panel and becomes the
  // box's text by a normal set, written and applied to its end before the next.
  void Drop(std::span<const std::string> paths);
  // The HEX path as the tool applies it: the box's text as it is now, cleaned as the watcher
  // takes it (the line's %3 and the runs' file).
  std::string Path() const { return CleanHexPath(box_.Text()); }

 private:
  void SilentSet(std::string_view text);
  void NormalSet(std::string_view text);
  enum class Source { kTyped, kSet };
  void Report(const std::string& text, Source source);
  void Apply(const std::string& path, Source source);

  HexBox& box_;
  SettingsStore& store_;
  CommandFormatter& formatter_;
  FolderWatcher& watcher_;
  PanelSwitch& panel_;
  // Set for the span of a silent set: the change it causes is not the user's.
  bool silent_ = false;
};

}  // namespace tamrik
