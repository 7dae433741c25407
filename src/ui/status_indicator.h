// The status indicator: one of four animations in the status picture, and the same state in
// words in its tooltip. Everything that changes it goes through ShowStatus.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "core/data.h"
#include "core/texts.h"
#include "core/timer.h"
#include "flash/flash_run.h"
#include "flash/flash_status.h"
#include "ui/gif_decoder.h"
#include "ui/hint_manager.h"

namespace tamrik {

// Tooltip texts by status (SlotOf). A failure's tooltip adds the reason.
inline constexpr std::array<TextId, kStatusCount> kStatusTexts = {
    TextId::kStatusNoChanges, TextId::kStatusChanged, TextId::kStatusFlashing,
    TextId::kStatusDone,      TextId::kStatusFailed,
};

struct StatusPlayback {
  static constexpr std::uint32_t kBackground = 0xFFFFFF;  // behind every picture
  static constexpr std::uint32_t kShortestFrameMs = 10;   // a frame's time is never shorter
  static constexpr int kDesignSide = 50;                   // the pictures' side at 96 DPI
};

// What the indicator drives: the picture control and its tooltip.
class StatusView {
 public:
  virtual ~StatusView() = default;
  // The whole logical screen of the animation (0x00RRGGBB, rows top down); the view keeps a copy.
  virtual void ShowPicture(std::span<const std::uint32_t> pixels, int width, int height) = 0;
  // The tooltip's text, laid out as a short hint or as a text to read.
  virtual void SetHintText(std::string_view text, HintLook look) = 0;
  // A thin bar along the lower edge of the picture, coloured by the phase; none for kNone.
  virtual void ShowProgressBar(const FlashProgress& progress) = 0;
};

class StatusIndicator : public FlashStatusSink {
 public:
  using Streams = std::array<std::span<const std::uint8_t>, kStatusCount>;
  // The GIF files by status (SlotOf); they must outlive the indicator.
  StatusIndicator(Streams streams, StatusView& view, TimerFactory& timers, Texts texts);
  StatusIndicator(const StatusIndicator&) = delete;
  StatusIndicator& operator=(const StatusIndicator&) = delete;

  // Every call stops the frame timer, takes away a progress bar and plays the status's file
  // afresh from its first frame (also when it is the status already shown), then replaces
  // the tooltip text. None (a stored value outside the statuses, StatusOf) selects none: the
  // last picture stays frozen and the tooltip keeps its text, since no text belongs to it.
  void ShowStatus(std::optional<StatusIndex> status);
  void ShowStatus(StatusIndex status) override { ShowStatus(std::optional<StatusIndex>(status)); }
  // The failure status; its tooltip says why after the status text.
  void ShowFailure(std::string_view reason) override;
  // While "Прошиваю ..." is shown: the bar on the picture and the percentage in the tooltip.
  // Ignored in any other status.
  void ShowProgress(const FlashProgress& progress) override;
  // A line under the status text (the size of a flashed file), until the status changes.
  void ShowDetail(std::string_view text) override;
  // The notes follow the status text in the tooltip, each on a line of its own, in the order
  // of StatusNote, whatever the status.
  void SetNote(StatusNote note, std::string_view text) override;

  // The side of the pictures in pixels, for the window's display scale. At the design's 50
  // the GIF files are played as they are; at any other side the same pictures are drawn for
  // it (each status once, when first shown) and played with the same timing. The picture on
  // show is shown again at once at the new size; frame, timer, tooltip and bar stay.
  void SetPictureSide(int side);
  int picture_side() const { return side_; }

  // The selected status, none before the first call and after none was selected.
  std::optional<StatusIndex> index() const { return index_; }
  // The number of the frame on screen (0 when nothing is loaded).
  std::size_t frame() const { return frame_; }
  std::size_t frame_count() const { return frames_.size(); }
  bool timer_running() const { return timer_->IsRunning(); }

 private:
  // Plays the selected status's file afresh from its first frame, then sets the tooltip.
  void Play(std::string_view hint);
  // The animation of a status at the current side.
  std::optional<GifAnimation> Animation(StatusIndex status);
  void ShowFrame(std::size_t k);
  void OnFrameTimeOver();
  // The tooltip: the status's own text, then the notes. A failure's, and one with a line
  // under the status (a detail, a note), is a text to read; a status alone is a short hint.
  void SetHint(std::string_view text);

  Streams streams_;
  Texts texts_;
  int side_;
  std::array<std::optional<GifAnimation>, kStatusCount> drawn_;  // at side_, when not the design's
  StatusView& view_;
  std::unique_ptr<OneShotTimer> timer_;
  std::optional<StatusIndex> index_;
  int width_ = 0;
  int height_ = 0;
  std::vector<GifFrame> frames_;
  std::size_t frame_ = 0;
  std::string hint_;
  std::array<std::string, kStatusNoteCount> notes_;
};

}  // namespace tamrik
