/*
 * The status picture, its animation, the hint and the progress bar are driven through a recording
 * view and a clock that moves only when told to. The indicator decodes GIF streams taken from the
 * real resource files, shows frames on the view and uses the clock's timer for the next one.
 * Expected pictures come from decoding the same files separately. Since view and clock are shared
 * by the whole of a test, the checks compare the last entry, or a count taken just before the
 * call.
 */
#include "ui/status_indicator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "doubles/fake_clock.h"
#include "ui/gif_decoder.h"

namespace tamrik {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Pixels = std::vector<std::uint32_t>;

// A file that can't be opened gives an empty vector, not an error; the fixture's SetUp turns that
// into a failure.
Bytes ReadResource(const std::string& name) {
  std::ifstream in(fs::path(TAMRIK_SOURCE_DIR) / "resources" / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stands in for the window and keeps all it is given, in order. The pixels are copied because a
// span doesn't own them. A picture of the wrong size fails the test at the moment it is shown, so
// side must be set before any call that may show one.
class FakeStatusView : public StatusView {
 public:
  void ShowPicture(std::span<const std::uint32_t> pixels, int width, int height) override {
    pictures.emplace_back(pixels.begin(), pixels.end());
    EXPECT_EQ(width, side);
    EXPECT_EQ(height, side);
  }
  void SetHintText(std::string_view text, HintLook look) override {
    hints.emplace_back(text);
    looks.push_back(look);
  }
  void ShowProgressBar(const FlashProgress& progress) override { bars.push_back(progress); }

  int side = 50;  // the pictures' size the indicator is expected to show
  std::vector<Pixels> pictures;
  std::vector<std::string> hints;
  std::vector<HintLook> looks;  // one for each of hints
  std::vector<FlashProgress> bars;
};

constexpr std::size_t kStreams = kStatusCount;

// The number in the file name is the slot of its status, so the array can be indexed with SlotOf.
std::array<Bytes, kStreams> ReadStreams() {
  std::array<Bytes, kStreams> files;
  for (std::size_t i = 0; i < kStreams; ++i) files[i] = ReadResource("stream" + std::to_string(i) + ".gif");
  return files;
}

// The spans only point into files, which must live as long as any indicator that uses them.
StatusIndicator::Streams Spans(const std::array<Bytes, kStreams>& files) {
  StatusIndicator::Streams spans;
  for (std::size_t i = 0; i < kStreams; ++i) spans[i] = files[i];
  return spans;
}

class StatusIndicatorTest : public ::testing::Test {
 protected:
  // A fatal assertion can't stand in a constructor, so the files read there are checked here. A
  // failure skips the test body, which would otherwise work on empty pictures.
  void SetUp() override {
    for (std::size_t i = 0; i < kStreams; ++i) ASSERT_FALSE(files_[i].empty()) << "resources/stream" << i << ".gif";
  }

  // The frames as the decoder composes them on white: what the screen must show.
  std::vector<Pixels> Expected(StatusIndex status) const {
    // The result is an empty list when the file doesn't decode.
    std::optional<GifAnimation> animation = DecodeGif(files_[SlotOf(status)], 0xFFFFFF);
    std::vector<Pixels> out;
    if (animation)
      for (GifFrame& f : animation->frames) out.push_back(std::move(f.pixels));
    return out;
  }

  // The order of these members matters: the indicator is built last, from the files, the view and
  // the clock above it, and is destroyed first.
  const std::array<Bytes, kStreams> files_ = ReadStreams();
  testing::FakeClock clock_;
  FakeStatusView view_;
  StatusIndicator indicator_{Spans(files_), view_, clock_, Texts(Language::kRussian)};
};

TEST_F(StatusIndicatorTest, FlashingPlaysFiveFramesOfTwoHundredMillisecondsInAnEndlessLoop) {
  const std::vector<Pixels> lightning = Expected(StatusIndex::kFlashing);
  ASSERT_EQ(lightning.size(), 5u);
  // If two neighbouring frames were equal, the comparisons below could pass with the animation
  // stuck.
  for (std::size_t k = 1; k < 5; ++k) ASSERT_FALSE(lightning[k] == lightning[k - 1]) << "frames tell apart";

  indicator_.ShowStatus(StatusIndex::kFlashing);
  ASSERT_EQ(view_.pictures.size(), 1u) << "the first frame is shown at once";
  EXPECT_TRUE(view_.pictures[0] == lightning[0]);
  EXPECT_TRUE(indicator_.timer_running());
  EXPECT_EQ(view_.hints, std::vector<std::string>{"Прошиваю ..."});

  // Three cycles; after the last frame the first comes again.
  for (std::size_t step = 1; step <= 15; ++step) {
    // The two advances find the exact millisecond of the change. At step 7 the frame is still 6 %
    // 5 = 1 after 199 ms and becomes 7 % 5 = 2 with the last one.
    clock_.Advance(199);
    EXPECT_EQ(indicator_.frame(), (step - 1) % 5) << "step " << step;
    clock_.Advance(1);
    EXPECT_EQ(indicator_.frame(), step % 5) << "step " << step;
    EXPECT_TRUE(view_.pictures.back() == lightning[step % 5]) << "step " << step;
  }
  // One picture shown at once and 15 by the timer.
  EXPECT_EQ(view_.pictures.size(), 16u);
  // A timer started again without stopping the old one would be counted here as a second.
  EXPECT_EQ(clock_.RunningCount(), 1);
}

TEST_F(StatusIndicatorTest, StillStatusesShowTheirPictureOnceAndStopTheLightning) {
  const struct {
    StatusIndex index;
    const char* hint;
  } cases[] = {{StatusIndex::kNoChanges, "Нет изменений."},
               {StatusIndex::kChanged, "Прошивка изменилась!"},
               {StatusIndex::kDone, "Готово."},
               {StatusIndex::kFailed, "Ошибка прошивки!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint);
    indicator_.ShowStatus(StatusIndex::kFlashing);
    // At 450 ms frame 2 has been on show for 50 ms, so a timer is pending that the still status
    // has to stop.
    clock_.Advance(450);  // in the middle of the lightning
    const std::size_t before = view_.pictures.size();

    indicator_.ShowStatus(c.index);
    ASSERT_EQ(view_.pictures.size(), before + 1);
    const std::vector<Pixels> still = Expected(c.index);
    ASSERT_EQ(still.size(), 1u);
    EXPECT_TRUE(view_.pictures.back() == still[0]);
    EXPECT_EQ(view_.hints.back(), c.hint);
    EXPECT_EQ(indicator_.index(), c.index);
    EXPECT_FALSE(indicator_.timer_running());
    EXPECT_EQ(clock_.RunningCount(), 0);

    // Time for 25 frames of the lightning, had its timer been left running.
    clock_.Advance(5000);
    EXPECT_EQ(view_.pictures.size(), before + 1) << "a still picture is not shown again";
  }
}

TEST_F(StatusIndicatorTest, FlashingAgainRestartsTheLightningFromItsFirstFrameWithAFullFrameTime) {
  const std::vector<Pixels> lightning = Expected(StatusIndex::kFlashing);
  indicator_.ShowStatus(StatusIndex::kFlashing);
  // Three frame times of 200 ms and 50 ms of the fourth.
  clock_.Advance(650);  // frame 3, 50 ms before frame 4 is due
  ASSERT_EQ(indicator_.frame(), 3u);

  indicator_.ShowStatus(StatusIndex::kFlashing);
  EXPECT_EQ(indicator_.frame(), 0u);
  EXPECT_TRUE(view_.pictures.back() == lightning[0]);
  // The hint is set again even though its text is the same.
  EXPECT_EQ(view_.hints, (std::vector<std::string>{"Прошиваю ...", "Прошиваю ..."}));
  // Had the old timer gone on, its remaining 150 ms would have run out within these 199.
  clock_.Advance(199);
  EXPECT_EQ(indicator_.frame(), 0u) << "the old frame's pending time was discarded";
  clock_.Advance(1);
  EXPECT_EQ(indicator_.frame(), 1u);
  EXPECT_TRUE(view_.pictures.back() == lightning[1]);
}

TEST_F(StatusIndicatorTest, NothingCountsAsTheFirstStatus) {
  // An empty value is what the start of the program passes as its status.
  indicator_.ShowStatus(StatusOf(TData()));
  EXPECT_EQ(indicator_.index(), StatusIndex::kNoChanges);
  ASSERT_EQ(view_.pictures.size(), 1u);
  EXPECT_TRUE(view_.pictures[0] == Expected(StatusIndex::kNoChanges)[0]);
  EXPECT_EQ(view_.hints, std::vector<std::string>{"Нет изменений."});
}

TEST_F(StatusIndicatorTest, AnIndexOutsideTheTableFreezesThePictureAndKeepsTheTooltip) {
  for (const TData& outside : {TData(5), TData(-1), TData(2147483647)}) {
    // Flashing is started again for each value, which also shows that the indicator recovers from
    // an index outside the table.
    indicator_.ShowStatus(StatusIndex::kFlashing);
    clock_.Advance(400);
    // Counted after the lightning has moved on two frames, so only what the outside index causes
    // can make a difference.
    const std::size_t pictures = view_.pictures.size();
    const std::size_t hints = view_.hints.size();

    indicator_.ShowStatus(StatusOf(outside));
    EXPECT_EQ(indicator_.index(), std::nullopt);
    EXPECT_FALSE(indicator_.timer_running());
    // Five frame times pass without a new picture.
    clock_.Advance(1000);
    EXPECT_EQ(view_.pictures.size(), pictures) << "frozen on the frame shown";
    EXPECT_EQ(view_.hints.size(), hints);
  }
}

TEST_F(StatusIndicatorTest, AFailureShowsItsPictureWithTheReasonAfterTheStatusText) {
  indicator_.ShowStatus(StatusIndex::kFlashing);
  indicator_.ShowFailure("avrdude: ser_open(): can't open device \"\\\\.\\COM9\"");
  EXPECT_EQ(indicator_.index(), StatusIndex::kFailed);
  EXPECT_TRUE(view_.pictures.back() == Expected(StatusIndex::kFailed)[0]);
  EXPECT_FALSE(indicator_.timer_running()) << "a still picture";
  EXPECT_EQ(view_.hints.back(), "Ошибка прошивки! avrdude: ser_open(): can't open device \"\\\\.\\COM9\"");
}

// A report is taken only while the flashing status is on show. Before the first status it draws no
// bar, and after the run it leaves the hint alone, so a report that comes late can't overwrite the
// result.
TEST_F(StatusIndicatorTest, ProgressShowsOnlyWhileFlashingAndGoesWithTheNextStatus) {
  indicator_.ShowProgress({FlashPhase::kWriting, 10});
  EXPECT_TRUE(view_.bars.empty()) << "no run shown, no bar";

  indicator_.ShowStatus(StatusIndex::kFlashing);
  indicator_.ShowProgress({FlashPhase::kWriting, 42});
  EXPECT_EQ(view_.bars.back(), (FlashProgress{FlashPhase::kWriting, 42}));
  EXPECT_EQ(view_.hints.back(), "Прошиваю ... запись 42 %");
  indicator_.ShowProgress({FlashPhase::kVerifying, 100});
  EXPECT_EQ(view_.hints.back(), "Прошиваю ... проверка 100 %");
  EXPECT_EQ(indicator_.frame_count(), 5u) << "the lightning goes on under the bar";

  indicator_.ShowStatus(StatusIndex::kDone);
  // A default FlashProgress is how the view is told to remove the bar.
  EXPECT_EQ(view_.bars.back(), FlashProgress{}) << "the bar is gone with the run";
  EXPECT_EQ(view_.hints.back(), "Готово.");
  indicator_.ShowProgress({FlashPhase::kVerifying, 100});
  EXPECT_EQ(view_.hints.back(), "Готово.") << "a late report changes nothing";
}

// A status alone is a short hint; a failure, and a status with a line under it (the size of
// the flashed file, a note), is a text to read: wrapped and shown for longer.
TEST_F(StatusIndicatorTest, AFailureAndLinesUnderTheStatusAreTextsToRead) {
  indicator_.ShowStatus(StatusIndex::kNoChanges);
  EXPECT_EQ(view_.looks.back(), HintLook::kShort);
  indicator_.ShowStatus(StatusIndex::kFlashing);
  indicator_.ShowProgress({FlashPhase::kWriting, 42});
  EXPECT_EQ(view_.looks.back(), HintLook::kShort) << "the progress stands on the status's line";
  indicator_.ShowFailure("avrdude: ser_open(): can't open device \"\\\\.\\COM9\"");
  EXPECT_EQ(view_.looks.back(), HintLook::kReading);
  // The longer look depends on the failure itself, not on there being a reason to read.
  indicator_.ShowFailure("");
  EXPECT_EQ(view_.looks.back(), HintLook::kReading) << "a failure without a reason too";
  indicator_.ShowStatus(StatusIndex::kDone);
  EXPECT_EQ(view_.looks.back(), HintLook::kShort) << "the failure's look goes with it";
  indicator_.ShowDetail("1 234 байт из 32 256 (4 %)");
  EXPECT_EQ(view_.looks.back(), HintLook::kReading);
  // The detail line belongs to the status it was given under; the next status drops it, and the
  // hint is short again.
  indicator_.ShowStatus(StatusIndex::kNoChanges);
  EXPECT_EQ(view_.looks.back(), HintLook::kShort);
  indicator_.SetNote(StatusNote::kWatch, "watch line");
  EXPECT_EQ(view_.looks.back(), HintLook::kReading);
  // An empty text takes a note away. Unlike a detail, a note would otherwise stay through later
  // statuses.
  indicator_.SetNote(StatusNote::kWatch, "");
  EXPECT_EQ(view_.looks.back(), HintLook::kShort) << "the note taken away";
  EXPECT_EQ(view_.looks.size(), view_.hints.size());
}

// The percentage is written as the tool's language writes it.
TEST_F(StatusIndicatorTest, ProgressInEnglishHasNoBlankBeforeThePercentSign) {
  // The fixture's own indicator shares this view but has shown nothing, so the last hint is the
  // English one's.
  StatusIndicator english{Spans(files_), view_, clock_, Texts(Language::kEnglish)};
  english.ShowStatus(StatusIndex::kFlashing);
  english.ShowProgress({FlashPhase::kWriting, 42});
  EXPECT_EQ(view_.hints.back(), "Flashing... writing 42%");
  english.ShowProgress({FlashPhase::kVerifying, 100});
  EXPECT_EQ(view_.hints.back(), "Flashing... verifying 100%");
}

TEST_F(StatusIndicatorTest, NotesFollowTheStatusTextOnLinesOfTheirOwnUntilTakenAway) {
  indicator_.ShowStatus(StatusIndex::kNoChanges);
  const std::size_t pictures = view_.pictures.size();
  // Set in the reverse of the order expected below, so that an indicator which simply appended
  // notes would fail.
  indicator_.SetNote(StatusNote::kSettings, "settings line");
  indicator_.SetNote(StatusNote::kWatch, "watch line");
  EXPECT_EQ(view_.hints.back(), "Нет изменений.\nwatch line\nsettings line") << "in the notes' order, not the calls'";
  EXPECT_EQ(view_.pictures.size(), pictures) << "the picture stays as it is";

  indicator_.ShowStatus(StatusIndex::kFlashing);
  indicator_.ShowProgress({FlashPhase::kWriting, 42});
  EXPECT_EQ(view_.hints.back(), "Прошиваю ... запись 42 %\nwatch line\nsettings line");
  indicator_.ShowFailure("why");
  EXPECT_EQ(view_.hints.back(), "Ошибка прошивки! why\nwatch line\nsettings line");

  indicator_.SetNote(StatusNote::kWatch, "");
  EXPECT_EQ(view_.hints.back(), "Ошибка прошивки! why\nsettings line") << "the failure's reason stays";
  const std::size_t hints = view_.hints.size();
  // The note is already gone, so this call has nothing to change and must not set the hint anew.
  indicator_.SetNote(StatusNote::kWatch, "");
  EXPECT_EQ(view_.hints.size(), hints) << "an unchanged note sets nothing";
}

TEST(StatusIndicator, AStreamThatDoesNotDecodeShowsNothingButStillSetsTheTooltip) {
  const Bytes garbage = {'G', 'I', 'F'};
  // Two ways to fail are covered: a stream with no bytes, and one that breaks off after three
  // bytes of its signature. Neither may start a timer, since there is no frame to move on to.
  const StatusIndicator::Streams streams = {std::span<const std::uint8_t>(), garbage, garbage, garbage, garbage};
  testing::FakeClock clock;
  FakeStatusView view;
  StatusIndicator indicator(streams, view, clock, Texts(Language::kRussian));
  indicator.ShowStatus(StatusIndex::kNoChanges);
  indicator.ShowStatus(StatusIndex::kFlashing);
  EXPECT_TRUE(view.pictures.empty());
  EXPECT_FALSE(indicator.timer_running());
  EXPECT_EQ(view.hints, (std::vector<std::string>{"Нет изменений.", "Прошиваю ..."}));
}

// At another display scale the same pictures are drawn for it: still pictures once, the
// lightning's five frames with the file's timing; a change of scale shows the picture on
// show again at the new size, on the same frame, with the timer and the tooltip left alone.
TEST_F(StatusIndicatorTest, AtAnotherScaleShowsThePicturesDrawnForItWithTheSameTiming) {
  constexpr int kSide = 75;  // 150 %
  // The view's expected side is changed first, because SetPictureSide may show a picture at once
  // and the view checks its size as it arrives.
  view_.side = kSide;
  indicator_.SetPictureSide(kSide);
  EXPECT_TRUE(view_.pictures.empty()) << "nothing is shown before the first status";
  indicator_.ShowStatus(StatusIndex::kFlashing);
  ASSERT_EQ(indicator_.frame_count(), 5u);
  ASSERT_EQ(view_.pictures.size(), 1u);
  // One value per pixel: 75 x 75 = 5625.
  EXPECT_EQ(view_.pictures[0].size(), static_cast<std::size_t>(kSide * kSide));
  clock_.Advance(199);
  EXPECT_EQ(view_.pictures.size(), 1u);
  clock_.Advance(1);
  ASSERT_EQ(view_.pictures.size(), 2u);
  EXPECT_NE(view_.pictures[1], view_.pictures[0]) << "the next frame of the bolt";
  EXPECT_EQ(indicator_.frame(), 1u);

  // Back to 100 %: the same frame, from the file, at once; the frame's time runs on.
  const std::size_t hints = view_.hints.size();
  view_.side = 50;
  indicator_.SetPictureSide(50);
  ASSERT_EQ(view_.pictures.size(), 3u);
  // At a side of 50 the picture must equal the decoded file's own frame. Index 1 is the frame that
  // was on show, so the change of scale didn't restart the animation.
  EXPECT_EQ(view_.pictures[2], Expected(StatusIndex::kFlashing)[1]);
  EXPECT_EQ(indicator_.frame(), 1u);
  EXPECT_TRUE(indicator_.timer_running());
  EXPECT_EQ(view_.hints.size(), hints);
  // The clock stood still during the change of scale, so a full 200 ms remained of frame 1.
  clock_.Advance(200);
  EXPECT_EQ(indicator_.frame(), 2u);

  // A still status at 200 %: one picture, no timer.
  view_.side = 100;
  indicator_.SetPictureSide(100);
  // The lightning was still running at the new size; this status replaces it with a single picture
  // and stops the timer.
  indicator_.ShowStatus(StatusIndex::kDone);
  EXPECT_EQ(indicator_.frame_count(), 1u);
  EXPECT_FALSE(indicator_.timer_running());
  EXPECT_EQ(view_.pictures.back().size(), 100u * 100u);
}

}  // namespace
}  // namespace tamrik
