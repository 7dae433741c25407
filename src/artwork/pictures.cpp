#include "artwork/pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace tamrik::artwork {

namespace {

// Colours of the drawing.
constexpr std::uint32_t kFaceTop = 0x9C9C9C;        // top face of the chip, lit edge
constexpr std::uint32_t kFaceBottom = 0x767676;     // top face, far edge
constexpr std::uint32_t kFaceHighlight = 0xC4C4C4;  // bevel along the top face's upper edge
constexpr std::uint32_t kFront = 0x4C4C4C;          // the chip's front side
constexpr std::uint32_t kDimple = 0x6A6A6A;         // pin-1 mark
constexpr std::uint32_t kPin = 0xFFFFFF;
constexpr std::uint32_t kPinShade = 0xE2E2E2;
constexpr std::uint32_t kPinEdge = 0xA4A4A4;
constexpr double kShadowOpacity = 0.38;
constexpr std::uint32_t kRed = 0xE32B2B;
constexpr std::uint32_t kRedLight = 0xF25050;  // the red marks are lit from above
constexpr std::uint32_t kRedDark = 0xA31515;
constexpr std::uint32_t kFlashCore = 0xFFE7A8;
constexpr std::uint32_t kGreen = 0x27A443;
constexpr std::uint32_t kGreenLight = 0x4CC765;
constexpr std::uint32_t kGreenDark = 0x1C7F31;
constexpr std::uint32_t kHalo = 0xFFFFFF;

// Maps the drawing's own units (the 48-pixel icon) onto a canvas.
struct Placement {
  double scale = 1;
  double dx = 0;
  double dy = 0;
  Point At(double x, double y) const { return {x * scale + dx, y * scale + dy}; }
  double Len(double v) const { return v * scale; }
};

// The chip in pixels of its canvas; small sizes have their own numbers so that edges fall on
// whole pixels.
struct ChipLayout {
  double left, top, right;  // the top face, and below it the front side
  double face_bottom, body_bottom;
  double radius;
  int pins;  // per side
  double pin_pitch;
  double pin_width;
  double side_pin;   // length of the pins left and right
  double back_pin;   // pins behind the chip, foreshortened
  double front_pin;  // pins below the front side
  double pin_edge;   // width of the grey rim around a pin
  double dimple;     // radius of the pin-1 mark; 0 for none
  double shadow_dx, shadow_dy, shadow_sigma;
};

// clang-format off
// Columns: the top face (left, top, right, bottom), the front side's bottom, corner radius;
// pins per side, their pitch and width, the lengths of side, back and front pins, the grey
// rim; the pin-1 mark's radius; the shadow's offset (dx, dy) and blur.
//                           left  top  right  face  body  radius  pins  pitch  width  side  back  front  rim  dimple   dx   dy  sigma
constexpr ChipLayout kChip48{  12,  11,    37,   32,   36,    2.0,    4,     5,     2,    5,    3,     4, 1.0,    1.6, 1.5, 2.0,   1.6};
constexpr ChipLayout kChip32{   8,   6,    24,   22,   25,    1.5,    4,     4,     2,    3,  2.5,     3, 0.5,    1.1, 1.0, 1.5,   1.1};
constexpr ChipLayout kChip24{   6,   5,    18,   17,   19,    1.0,    3,     4,     2,  2.5,    2,   2.5, 0.5,      0, 1.0, 1.0,   0.9};
constexpr ChipLayout kChip16{   4,   3,    13,   10,   12,    1.0,    3,     2,     1,    2,  1.5,     2, 0.5,      0, 0.5, 0.8,   0.7};
// clang-format on

// A colour running from `top` at y0 to `bottom` at y1.
Gradient Vertical(std::uint32_t top, std::uint32_t bottom, double y0, double y1) { return {top, bottom, y0, y1}; }

Point OnCircle(Point c, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

double PinCentre(const ChipLayout& chip, double from, double to, int k) {
  return (from + to) / 2 + (k - (chip.pins - 1) / 2.0) * chip.pin_pitch;
}

// The pins as rectangles, in drawing order: behind, left, right, in front.
std::vector<Box> Pins(const ChipLayout& chip) {
  std::vector<Box> pins;
  const double half = chip.pin_width / 2;
  for (int k = 0; k < chip.pins; ++k) {
    const double x = PinCentre(chip, chip.left, chip.right, k);
    pins.push_back({x - half, chip.top - chip.back_pin, x + half, chip.top + 1});
  }
  for (int k = 0; k < chip.pins; ++k) {
    const double y = PinCentre(chip, chip.top, chip.face_bottom, k);
    pins.push_back({chip.left - chip.side_pin, y - half, chip.left + 1, y + half});
    pins.push_back({chip.right - 1, y - half, chip.right + chip.side_pin, y + half});
  }
  for (int k = 0; k < chip.pins; ++k) {
    const double x = PinCentre(chip, chip.left, chip.right, k);
    pins.push_back({x - half, chip.body_bottom - 1, x + half, chip.body_bottom + chip.front_pin});
  }
  return pins;
}

Shape Silhouette(const ChipLayout& chip, double dx, double dy) {
  return RoundedRect(chip.left + dx, chip.top + dy, chip.right + dx, chip.body_bottom + dy, chip.radius);
}

void DrawChip(Canvas& canvas, const ChipLayout& chip) {
  const int w = canvas.width();
  const int h = canvas.height();
  const double scale = canvas.scale();
  const Mask shadow = Mask::Cover(Silhouette(chip, chip.shadow_dx, chip.shadow_dy), w, h, scale)
                          .Blurred(chip.shadow_sigma * scale);
  canvas.Paint(shadow, FromRgb(0x000000, kShadowOpacity));

  for (const Box& pin : Pins(chip)) {
    const double e = chip.pin_edge;
    canvas.Fill(Rect(pin.left - e, pin.top - e, pin.right + e, pin.bottom + e), FromRgb(kPinEdge));
    // Lit from above: the upper part of each pin is whiter.
    canvas.Fill(Rect(pin.left, pin.top, pin.right, pin.bottom),
                Vertical(kPin, kPinShade, pin.top, pin.bottom));
  }

  canvas.Fill(
      RoundedRect(chip.left, chip.face_bottom - chip.radius, chip.right, chip.body_bottom, chip.radius),
      FromRgb(kFront));
  canvas.Fill(RoundedRect(chip.left, chip.top, chip.right, chip.face_bottom, chip.radius),
              Vertical(kFaceTop, kFaceBottom, chip.top, chip.face_bottom));
  const double bevel = chip.radius / 2;
  canvas.Fill(Intersection(RoundedRect(chip.left, chip.top, chip.right, chip.face_bottom, chip.radius),
                           Rect(chip.left, chip.top, chip.right, chip.top + std::max(0.5, bevel))),
              FromRgb(kFaceHighlight, 0.8));
  if (chip.dimple > 0) {
    const Point c{chip.left + 2.6 * chip.dimple, chip.top + 2.6 * chip.dimple};
    canvas.Fill(Circle({c.x + 0.4, c.y + 0.5}, chip.dimple), FromRgb(kFaceHighlight, 0.7));
    canvas.Fill(Circle(c, chip.dimple), FromRgb(kDimple));
  }
}

ChipLayout Shifted(ChipLayout chip, double d) {
  chip.left += d;
  chip.right += d;
  chip.top += d;
  chip.face_bottom += d;
  chip.body_bottom += d;
  return chip;
}

// A shape with a white rim around it, so it stands out against the chip.
void DrawWithHalo(Canvas& canvas, const Shape& halo, const Shape& edge, const Shape& fill, std::uint32_t dark,
                  const Gradient& colour) {
  canvas.Fill(halo, FromRgb(kHalo));
  canvas.Fill(edge, FromRgb(dark));
  canvas.Fill(fill, colour);
}

void DrawCheck(Canvas& canvas, const Placement& at) {
  const std::vector<Point> path{at.At(10.5, 24.5), at.At(19, 33), at.At(38.5, 12)};
  DrawWithHalo(canvas, Stroke(path, at.Len(10.5)), Stroke(path, at.Len(8)), Stroke(path, at.Len(6.6)),
               kGreenDark, Vertical(kGreenLight, kGreen, at.At(0, 10).y, at.At(0, 36).y));
}

void DrawExclamation(Canvas& canvas, const Placement& at) {
  const auto bar = [&](double grow) {
    return Union(Stroke({at.At(24, 9.5)}, at.Len(7 + 2 * grow)),
                 Polygon({at.At(20.5 - grow, 9.5), at.At(27.5 + grow, 9.5), at.At(26.2 + grow, 29 + grow),
                          at.At(21.8 - grow, 29 + grow)}));
  };
  const auto dot = [&](double grow) { return Circle(at.At(24, 36), at.Len(3.6 + grow)); };
  DrawWithHalo(canvas, Union(bar(1.6), dot(1.6)), Union(bar(0.7), dot(0.7)), Union(bar(0), dot(0)), kRedDark,
               Vertical(kRedLight, kRed, at.At(0, 6).y, at.At(0, 40).y));
}

// Two bars corner to corner over the chip's top face, as far across as the check mark but a
// little narrower, so that the chip still shows between them.
void DrawCross(Canvas& canvas, const Placement& at) {
  const auto bars = [&](double width) {
    return Union(Stroke({at.At(12.5, 11.5), at.At(36.5, 35.5)}, at.Len(width)),
                 Stroke({at.At(36.5, 11.5), at.At(12.5, 35.5)}, at.Len(width)));
  };
  DrawWithHalo(canvas, bars(9.4), bars(7), bars(5.6), kRedDark,
               Vertical(kRedLight, kRed, at.At(0, 8).y, at.At(0, 39).y));
}

// The outline of a zigzag bolt along `spine` (from the sky down to where it strikes): the
// band is offset sideways, which keeps the sharp steps of a drawn lightning, and narrows to
// a point where it strikes.
std::vector<Point> BoltOutline(const std::vector<Point>& spine, double width) {
  std::vector<Point> left;
  std::vector<Point> right;
  const std::size_t last = spine.size() - 1;
  for (std::size_t i = 0; i < last; ++i) {
    const double half = width / 2 * (1.0 - 0.3 * static_cast<double>(i) / static_cast<double>(last));
    left.push_back({spine[i].x - half, spine[i].y});
    right.push_back({spine[i].x + half, spine[i].y});
  }
  std::vector<Point> outline = left;
  outline.push_back(spine[last]);
  outline.insert(outline.end(), right.rbegin(), right.rend());
  return outline;
}

// A polygon grown by r on every side, with round corners.
Shape Grown(const std::vector<Point>& polygon, double r) {
  std::vector<Point> closed = polygon;
  closed.push_back(polygon.front());
  return Union(Polygon(polygon), Stroke(closed, 2 * r));
}

Shape Star(Point c, double outer, double inner, int spikes, double turn) {
  std::vector<Point> points;
  for (int i = 0; i < spikes * 2; ++i) {
    const double angle = turn + i * 180.0 / spikes;
    double r = inner;
    if (i % 2 == 0) r = (i / 2) % 2 == 0 ? outer : outer * 0.72;
    points.push_back(OnCircle(c, r, angle));
  }
  return Polygon(points);
}

struct Lightning {
  std::array<Point, 6> spine;  // in the drawing's own units
  std::size_t points;          // of the spine in use
  double width;
  double flash;  // radius of the starburst where it strikes; 0 for none
  double turn;   // rotation of the starburst, degrees
};

// Each frame is stored as a rectangle over the one before, so a bolt stays inside the
// rectangles of its own frame and of the next one.
constexpr std::array<Lightning, kBoltFrames> kBolts{{
    {{{{15.5, 1.5}, {10, 9.5}, {18, 10.5}, {13.5, 16}, {21, 20}}}, 5, 5, 9.5, 8},
    {{{{19.5, 1.5}, {13.5, 8}, {20.5, 9.5}, {16, 17.5}}}, 4, 4.6, 7.0, 20},
    {{{{12.5, 1.5}, {18.5, 7}, {11.5, 9.5}, {17, 16.5}}}, 4, 4.6, 6.8, 2},
    {{{{11, -0.5}, {5.5, 8}, {13, 10}, {9, 16.5}, {18.5, 23.5}}}, 5, 5, 0, 0},
    {{{{18, -0.5}, {11.5, 7}, {18.5, 9.5}, {12.5, 16}, {19.5, 18.5}, {16, 24.5}}}, 6, 5, 0, 0},
}};

void DrawLightning(Canvas& canvas, const Placement& at, const Lightning& bolt) {
  std::vector<Point> spine;
  for (std::size_t i = 0; i < bolt.points; ++i) spine.push_back(at.At(bolt.spine[i].x, bolt.spine[i].y));
  if (bolt.flash > 0) {
    const Point c = spine.back();
    canvas.Fill(Star(c, at.Len(bolt.flash), at.Len(bolt.flash * 0.45), 8, bolt.turn), FromRgb(kRed));
    canvas.Fill(Star(c, at.Len(bolt.flash * 0.55), at.Len(bolt.flash * 0.28), 8, bolt.turn + 11),
                FromRgb(kFlashCore));
  }
  const double w = at.Len(bolt.width);
  const std::vector<Point> outline = BoltOutline(spine, w);
  DrawWithHalo(canvas, Grown(outline, at.Len(1.2)), Grown(outline, at.Len(0.45)), Polygon(outline), kRedDark,
               Vertical(kRedLight, kRed, spine.front().y, spine.back().y));
}

}  // namespace

// The control sits 2 pixels up and left of the window's client area, so the drawing's
// 48-pixel square starts at (2, 2).
constexpr double kHidden = 2;

Canvas StatusChip(int side) {
  Canvas canvas(side, side, static_cast<double>(side) / kStatusSide);
  DrawChip(canvas, Shifted(kChip48, kHidden));
  return canvas;
}

Canvas StatusPicture(const Canvas& chip, ChipMark mark, int bolt) {
  const Placement at{1, kHidden, kHidden};
  Canvas canvas = chip;
  if (mark == ChipMark::kExclamation) DrawExclamation(canvas, at);
  if (mark == ChipMark::kCheck) DrawCheck(canvas, at);
  if (mark == ChipMark::kCross) DrawCross(canvas, at);
  if (bolt >= 0 && bolt < kBoltFrames) DrawLightning(canvas, at, kBolts[static_cast<std::size_t>(bolt)]);
  return canvas;
}

Canvas StatusPicture(ChipMark mark, int bolt, int side) { return StatusPicture(StatusChip(side), mark, bolt); }

Canvas IconPicture(int size) {
  if (size != 48 && size != 32 && size != 24 && size != 16) {
    Canvas canvas(size, size, size / 48.0);
    DrawChip(canvas, kChip48);
    DrawCheck(canvas, Placement{});
    return canvas;
  }
  Canvas canvas(size, size);
  const ChipLayout& chip = size >= 48 ? kChip48 : size >= 32 ? kChip32 : size >= 24 ? kChip24 : kChip16;
  DrawChip(canvas, chip);
  DrawCheck(canvas, Placement{size / 48.0, 0, 0});
  return canvas;
}

}  // namespace tamrik::artwork
