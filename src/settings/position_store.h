// The main window's position and size in the section "position" of the settings file:
// loaded once, at the window's first showing, and saved when it closes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "settings/settings_store.h"

namespace tamrik {

// The window's outer rectangle, in screen pixels.
class WindowRectView {
 public:
  virtual ~WindowRectView() = default;
  virtual std::int32_t Left() const = 0;
  virtual std::int32_t Top() const = 0;
  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // Moving an edge keeps the size.
  virtual void SetLeft(std::int32_t left) = 0;
  virtual void SetTop(std::int32_t top) = 0;
  // Resizing keeps the left and top edges.
  virtual void SetWidth(std::int32_t width) = 0;
  virtual void SetHeight(std::int32_t height) = 0;
};

struct PositionKeys {
  std::string_view section = "position";
  // In the order of loading and saving.
  std::array<std::string_view, 4> keys{"Left", "Top", "Width", "Height"};
};
inline constexpr PositionKeys kPositionKeys{};

class PositionStore {
 public:
  PositionStore(SettingsStore& store, WindowRectView& window) : store_(store), window_(window) {}

  // At the window's first showing: reads left, top, width and height in this order and
  // applies each as soon as it is read, only when it is stored (a missing key leaves the
  // window's current value). Marks the window as shown. Later calls do nothing.
  void LoadAtFirstShowing();
  // On close (both close paths call it): writes left, top, width and height in this order,
  // but only once the window has been shown.
  void Save();
  bool shown() const { return shown_; }

 private:
  SettingsStore& store_;
  WindowRectView& window_;
  bool shown_ = false;
};

}  // namespace tamrik
