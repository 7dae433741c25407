// The status indicator: one of four animations in the status picture, and the same state in
// words in its tooltip. Everything that changes it goes through ShowStatus.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/data.h"
#include "core/timer.h"
#include "ui/gif_decoder.h"

namespace tamrik {

// Tooltip texts by status index.
inline constexpr std::array<std::string_view, 4> kStatusTexts = {
    "Нет изменений.",
    "Прошивка изменилась!",
    "Прошиваю ...",
    "Готово.",
};

struct StatusPlayback {
  static constexpr std::uint32_t kBackground = 0xFFFFFF;  // behind every picture
  static constexpr std::uint32_t kShortestFrameMs = 10;   // a frame's time is never shorter
};

// What the indicator drives: the picture control and its tooltip.
class StatusView {
 public:
  virtual ~StatusView() = default;
  // The whole logical screen of the animation (0x00RRGGBB, rows top down); the view keeps a copy.
  virtual void ShowPicture(std::span<const std::uint32_t> pixels, int width, int height) = 0;
  virtual void SetHintText(std::string_view text) = 0;
};

class StatusIndicator {
 public:
  // The four GIF files by status index; they must outlive the indicator.
  StatusIndicator(std::array<std::span<const std::uint8_t>, 4> streams, StatusView& view, TimerFactory& timers);
  StatusIndicator(const StatusIndicator&) = delete;
  StatusIndicator& operator=(const StatusIndicator&) = delete;

  // ToInteger(i) selects the status; nothing counts as 0. Every call stops the frame timer
  // and, for 0..3, plays that file afresh from its first frame (also when it is the status
  // already shown) and then replaces the tooltip text. An index outside 0..3 selects none:
  // the last picture stays frozen and the tooltip keeps its text, since no text belongs to
  // such an index.
  void ShowStatus(const TData& i);

  // The selected status, none before the first call and after an index outside 0..3.
  std::optional<int> index() const { return index_; }
  // The number of the frame on screen (0 when nothing is loaded).
  std::size_t frame() const { return frame_; }
  std::size_t frame_count() const { return frames_.size(); }
  bool timer_running() const { return timer_->IsRunning(); }

 private:
  void ShowFrame(std::size_t k);
  void OnFrameTimeOver();

  std::array<std::span<const std::uint8_t>, 4> streams_;
  StatusView& view_;
  std::unique_ptr<OneShotTimer> timer_;
  std::optional<int> index_;
  int width_ = 0;
  int height_ = 0;
  std::vector<GifFrame> frames_;
  std::size_t frame_ = 0;
};

}  // namespace tamrik
