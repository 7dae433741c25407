/*
 * Plays the frames of the selected status on a one-shot timer and composes the tooltip beside it.
 * ShowStatus and ShowFailure set index_ and stop the timer, then Play loads the frames and
 * ShowFrame shows the first and starts the timer; OnFrameTimeOver shows the next frame, which
 * starts it again. Play and Animation's callers read index_ without a check, so it must hold a
 * status by then. The tooltip is put together from hint_ and notes_ and can change without
 * touching the picture.
 */
#include "ui/status_indicator.h"

#include <algorithm>

#include "artwork/program_pictures.h"

namespace tamrik {

StatusIndicator::StatusIndicator(Streams streams, StatusView& view, TimerFactory& timers, Texts texts)
    : streams_(streams),
      texts_(texts),
      side_(StatusPlayback::kDesignSide),
      view_(view),
      timer_(timers.CreateTimer(StatusPlayback::kShortestFrameMs, [this] { OnFrameTimeOver(); })) {}

void StatusIndicator::ShowStatus(std::optional<StatusIndex> status) {
  index_ = status;
  timer_->Stop();
  if (!index_) return;  // nothing to play: the picture on screen stays, frozen
  Play(texts_[kStatusTexts[SlotOf(*index_)]]);
}

void StatusIndicator::Play(std::string_view hint) {
  view_.ShowProgressBar({});

  // Decoded afresh on every call, so a repeated status starts again from its first frame.
  frames_.clear();
  frame_ = 0;
  // Without an animation frames_ stays empty: the picture on screen is left as it was, no timer
  // starts, and the hint is still set.
  if (auto animation = Animation(*index_)) {
    width_ = animation->width;
    height_ = animation->height;
    frames_ = std::move(animation->frames);
  }
  if (!frames_.empty()) ShowFrame(0);

  SetHint(hint);
}

std::optional<GifAnimation> StatusIndicator::Animation(StatusIndex status) {
  if (side_ == StatusPlayback::kDesignSide) return DecodeGif(streams_[SlotOf(status)], StatusPlayback::kBackground);
  // Drawn once and kept; the caller gets a copy, because it moves the frames out of what it
  // receives.
  std::optional<GifAnimation>& drawn = drawn_[SlotOf(status)];
  if (!drawn) {
    GifAnimation animation{side_, side_, {}};
    // The drawings know the statuses by their place in the table of animations.
    std::vector<std::vector<std::uint32_t>> pictures = artwork::StatusFrames(static_cast<int>(SlotOf(status)), side_);
    // Centiseconds to milliseconds; a single drawing is never timed, so it gets 0.
    const std::uint32_t delay_ms = pictures.size() > 1 ? artwork::kBoltFrameCentiseconds * 10u : 0u;
    for (auto& pixels : pictures) animation.frames.push_back({std::move(pixels), delay_ms});
    drawn = std::move(animation);
  }
  return drawn;
}

void StatusIndicator::SetPictureSide(int side) {
  if (side <= 0 || side == side_) return;
  side_ = side;
  // The kept drawings have the old side and would otherwise be returned for the new one.
  drawn_ = {};
  if (!index_ || frames_.empty()) return;
  // The same frame at the new size; a running frame timer keeps its time.
  const std::size_t k = frame_;
  frames_.clear();
  if (auto animation = Animation(*index_)) {
    width_ = animation->width;
    height_ = animation->height;
    frames_ = std::move(animation->frames);
  }
  if (frames_.empty()) return;
  // A frame number the new set does not reach falls back to the first: 7 in a set of 5 becomes 0.
  frame_ = k < frames_.size() ? k : 0;
  // Not through ShowFrame, which would set and start the timer again.
  view_.ShowPicture(frames_[frame_].pixels, width_, height_);
}

void StatusIndicator::SetHint(std::string_view text) {
  // Kept without the notes, so that SetNote can compose the tooltip anew without adding a note
  // twice.
  hint_ = text;
  std::string shown = hint_;
  for (const std::string& note : notes_)
    if (!note.empty()) shown.append("\n").append(note);
  const bool to_read = index_ == StatusIndex::kFailed || shown.find('\n') != std::string::npos;
  view_.SetHintText(shown, to_read ? HintLook::kReading : HintLook::kShort);
}

void StatusIndicator::SetNote(StatusNote note, std::string_view text) {
  std::string& slot = notes_[static_cast<std::size_t>(note)];
  if (slot == text) return;
  slot = text;
  SetHint(hint_);
}

void StatusIndicator::ShowFailure(std::string_view reason) {
  index_ = StatusIndex::kFailed;
  timer_->Stop();
  const std::string_view text = texts_[kStatusTexts[SlotOf(StatusIndex::kFailed)]];
  // The joined string lives until Play returns, and SetHint has copied it into hint_ by then.
  Play(reason.empty() ? std::string(text) : std::string(text) + " " + std::string(reason));
}

void StatusIndicator::ShowProgress(const FlashProgress& progress) {
  if (index_ != StatusIndex::kFlashing) return;
  view_.ShowProgressBar(progress);
  // Built from the status text each time, not from hint_, so percentages do not pile up; a line
  // added by ShowDetail is dropped too.
  std::string text(texts_[kStatusTexts[SlotOf(StatusIndex::kFlashing)]]);
  if (progress.phase != FlashPhase::kNone) {
    text += " ";
    text += texts_[progress.phase == FlashPhase::kWriting ? TextId::kWritingWord : TextId::kVerifyingWord];
    text += " " + texts_.Percent(progress.percent);
  }
  SetHint(text);
}

void StatusIndicator::ShowDetail(std::string_view text) {
  if (text.empty()) return;
  SetHint(hint_ + "\n" + std::string(text));
}

void StatusIndicator::ShowFrame(std::size_t k) {
  frame_ = k;
  view_.ShowPicture(frames_[k].pixels, width_, height_);
  if (frames_.size() < 2) return;  // a still picture needs no timer
  // A frame with a delay of 0 is shown for 10 ms.
  timer_->SetInterval(std::max(frames_[k].delay_ms, StatusPlayback::kShortestFrameMs));
  timer_->Start();
}

void StatusIndicator::OnFrameTimeOver() {
  // This also keeps the remainder below from dividing by zero when no frames are loaded.
  if (frames_.size() < 2) return;
  ShowFrame((frame_ + 1) % frames_.size());  // loops for ever; the file's loop count is not consulted
}

}  // namespace tamrik
