// The main window's design: its size, and every control in creation order, which is
// also the order in which Tab moves the focus.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/display_scale.h"
#include "core/texts.h"

namespace tamrik {

enum class ControlKind { Image, ImageButton, Label, DropDownList, Edit, Link };

// Control ids double as the native control ids; none is IDOK (1) or IDCANCEL (2), which
// dialog navigation sends for Enter and Escape.
enum class ControlId : int {
  StatusImage = 100,
  CloseButton,
  ParamsButton,
  AutoFlashButton,
  PortLabel,
  HexLabel,
  BoardLabel,
  AvrdudeLabel,
  PortCombo,
  HexEdit,
  BoardCombo,
  FlashButton,
  ConsoleShowButton,
  ConsoleHideButton,
  SiteLink,
  RefreshButton,
};

struct ControlSpec {
  ControlId id;
  std::string_view name;
  ControlKind kind;
  int left, top, width, height;
  std::optional<TextId> text;  // label text, edit text, or (for image buttons) the tooltip; the link shows kSiteAddress
  bool visible;
  bool bold;
  int first_bitmap;  // image buttons: BITMAPn of the first image slot
  int image_count;   // image buttons: slots filled from first_bitmap on (normal, hover, pressed, disabled)
};

struct FormGeometry {
  static constexpr int kWidth = 119;
  static constexpr int kHeight = 220;
  static constexpr int kCollapsedHeight = 56;
  static constexpr int kOpenHeight = 212;
};

inline constexpr std::string_view kFormText = "Tamrik Uploader";
inline constexpr std::string_view kFontFace = "MS Sans Serif";
inline constexpr int kFontPoints = 8;
inline constexpr unsigned kFormBackground = 0xFFFFFF;
inline constexpr unsigned kLinkColour = 0xC0C0C0;
inline constexpr unsigned kLinkHoverColour = 0x808080;
// The maker's web address: the link's text, and the host of the address the shell opens
// (a bare host name is no address the shell can open, so it is opened as https).
inline constexpr std::string_view kSiteAddress = "tamrik.example";
inline constexpr std::string_view kSiteScheme = "https://";

inline constexpr std::array<ControlSpec, 16> kControls = {{
    {ControlId::StatusImage, "StatusImage", ControlKind::Image, -2, -2, 50, 50, TextId::kStatusImageHint, true, false, -1, 0},
    {ControlId::CloseButton, "CloseButton", ControlKind::ImageButton, 93, 0, 20, 20, std::nullopt, true, false, 0, 3},
    {ControlId::ParamsButton, "ParamsButton", ControlKind::ImageButton, 50, 28, 20, 20, TextId::kParamsHint, true, false, 3, 4},
    {ControlId::AutoFlashButton, "AutoFlashButton", ControlKind::ImageButton, 70, 28, 20, 20, TextId::kAutoFlashHint, true, false, 7, 3},
    {ControlId::PortLabel, "PortLabel", ControlKind::Label, 3, 105, 85, 15, TextId::kPortLabel, true, true, -1, 0},
    {ControlId::HexLabel, "HexLabel", ControlKind::Label, 3, 150, 67, 15, TextId::kHexLabel, true, true, -1, 0},
    {ControlId::BoardLabel, "BoardLabel", ControlKind::Label, 3, 60, 75, 15, TextId::kBoardLabel, true, true, -1, 0},
    {ControlId::AvrdudeLabel, "AvrdudeLabel", ControlKind::Label, 3, 240, 95, 17, TextId::kAvrdudeLabel, true, false, -1, 0},
    {ControlId::PortCombo, "PortCombo", ControlKind::DropDownList, 23, 120, 85, 21, std::nullopt, true, false, -1, 0},
    {ControlId::HexEdit, "HexEdit", ControlKind::Edit, 3, 165, 105, 20, TextId::kHexEditText, true, false, -1, 0},
    {ControlId::BoardCombo, "BoardCombo", ControlKind::DropDownList, 3, 75, 105, 21, std::nullopt, true, false, -1, 0},
    {ControlId::FlashButton, "FlashButton", ControlKind::ImageButton, 70, 28, 20, 20, TextId::kFlashHint, false, false, 10, 3},
    {ControlId::ConsoleShowButton, "ConsoleShowButton", ControlKind::ImageButton, 90, 28, 20, 20, TextId::kConsoleShowHint, true, false, 13, 3},
    {ControlId::ConsoleHideButton, "ConsoleHideButton", ControlKind::ImageButton, 90, 28, 20, 20, TextId::kConsoleHideHint, false, false, 16, 3},
    {ControlId::SiteLink, "SiteLink", ControlKind::Link, 10, 190, 87, 18, std::nullopt, true, false, -1, 0},
    {ControlId::RefreshButton, "RefreshButton", ControlKind::ImageButton, 1, 120, 20, 20, TextId::kRefreshHint, true, false, 19, 4},
}};

struct Origin {
  int left;
  int top;
};

// The design above is drawn for 96 DPI (100 %); every size in the window asks the one rule of
// core/display_scale (ScaleToDpi), so controls that meet in the design meet at every scale.

struct PixelRect {
  int left, top, width, height;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// A control's rectangle at `dpi`: its edges are scaled (not its width and height on their
// own), so two controls that touch in the design touch at every scale, never overlap.
constexpr PixelRect ScaledRect(const ControlSpec& spec, int dpi) {
  const int left = ScaleToDpi(spec.left, dpi);
  const int top = ScaleToDpi(spec.top, dpi);
  return {left, top, ScaleToDpi(spec.left + spec.width, dpi) - left, ScaleToDpi(spec.top + spec.height, dpi) - top};
}

// The character height of a font of `points` at `dpi`: its pixel height at 96 DPI (points
// at 96 per inch, rounded), scaled by the rule.
constexpr int FontPixels(int points, int dpi) { return ScaleToDpi((points * kDesignDpi + 36) / 72, dpi); }

// The window's own widths and heights in the design: a stored or carried size that is one of
// them at some scale is that length at every other.
inline constexpr std::array<int, 4> kWindowDesignLengths = {FormGeometry::kWidth, FormGeometry::kHeight,
                                                            FormGeometry::kCollapsedHeight, FormGeometry::kOpenHeight};

// Centred on a screen of the given size; the division truncates toward zero.
constexpr Origin CentredOrigin(int screen_width, int screen_height, int width, int height) {
  return {(screen_width - width) / 2, (screen_height - height) / 2};
}

const ControlSpec& SpecOf(ControlId id);

// Image buttons that share their place with another: the start shows one of each such pair
// (the auto-flash pair and the console pair).
constexpr bool SharesItsPlace(const ControlSpec& spec) {
  for (const ControlSpec& other : kControls)
    if (other.id != spec.id && other.kind == ControlKind::ImageButton && spec.kind == ControlKind::ImageButton &&
        other.left == spec.left && other.top == spec.top)
      return true;
  return false;
}

// What the window is not made with: the buttons of each pair (the start shows one of them),
// what the design hides, and the label below the window's lower edge at every height it
// takes. Such a control is made when first shown, else after the first showing, in its place
// in the Tab order.
constexpr bool MadeAfterFirstShowing(const ControlSpec& spec) {
  return SharesItsPlace(spec) || !spec.visible || spec.top >= FormGeometry::kHeight;
}

// The status picture and the image buttons carry their text as a tooltip (none without one).
constexpr bool HasHint(const ControlSpec& spec) {
  return (spec.kind == ControlKind::Image || spec.kind == ControlKind::ImageButton) && spec.text.has_value();
}

// The control's text in the language: the link's is the address, in every language.
inline std::string_view ControlText(const ControlSpec& spec, const Texts& texts) {
  if (spec.kind == ControlKind::Link) return kSiteAddress;
  return spec.text ? texts[*spec.text] : std::string_view();
}

}  // namespace tamrik
