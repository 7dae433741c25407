#include "artwork/glyphs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tamrik::artwork {

namespace {

constexpr int kSide = kButtonSide;

// The square the glyph is drawn on: its side in pixels, and pixels per unit of the drawing.
struct Target {
  int side;
  double scale;
};

Mask Cover(const Shape& shape, const Target& at) { return Mask::Cover(shape, at.side, at.side, at.scale); }

// a drawn over b.
Mask Over(const Mask& a, const Mask& b) {
  Mask out(a.width(), a.height());
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) out.at(x, y) = a.at(x, y) + b.at(x, y) * (1 - a.at(x, y));
  }
  return out;
}

// b with a cut out of it.
Mask Without(const Mask& b, const Mask& a) {
  Mask out(b.width(), b.height());
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) out.at(x, y) = b.at(x, y) * (1 - a.at(x, y));
  }
  return out;
}

Point OnCircle(Point c, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Two pixels per row on each diagonal, so every edge is a clean step: rows 5..14, the
// diagonals meeting around column 9. Larger, the same two bands (whose pixel centres are
// exactly those pixels at 20) are drawn and cut hard at half coverage: still three colours.
Mask Cross(const Target& at) {
  constexpr int kTop = 5;
  constexpr int kBottom = 14;
  if (at.side == kSide) {
    Mask mask(kSide, kSide);
    for (int y = kTop; y <= kBottom; ++y) {
      mask.at(y - 1, y) = mask.at(y, y) = 1;        // falling diagonal
      mask.at(18 - y, y) = mask.at(19 - y, y) = 1;  // rising diagonal
    }
    return mask;
  }
  const Shape falling = Polygon({{3.5, kTop}, {5.5, kTop}, {15.5, kBottom + 1}, {13.5, kBottom + 1}});
  const Shape rising = Polygon({{13.5, kTop}, {15.5, kTop}, {5.5, kBottom + 1}, {3.5, kBottom + 1}});
  Mask mask = Cover(Union(falling, rising), at);
  for (int y = 0; y < at.side; ++y) {
    for (int x = 0; x < at.side; ++x) mask.at(x, y) = mask.at(x, y) >= 0.5 ? 1 : 0;
  }
  return mask;
}

Mask Gear(const Target& at) {
  constexpr Point c{10, 10};
  constexpr int kTeeth = 8;
  constexpr double kTip = 7.6;
  constexpr double kRoot = 5.6;
  constexpr double kTipHalf = 10.0;   // half the angular width of a tooth at its tip
  constexpr double kRootHalf = 15.0;  // and at its root
  constexpr double kHole = 2.9;
  std::vector<Point> outline;
  for (int i = 0; i < kTeeth; ++i) {
    const double a = -90.0 + i * 360.0 / kTeeth;
    outline.push_back(OnCircle(c, kRoot, a - kRootHalf));
    outline.push_back(OnCircle(c, kTip, a - kTipHalf));
    outline.push_back(OnCircle(c, kTip, a + kTipHalf));
    outline.push_back(OnCircle(c, kRoot, a + kRootHalf));
  }
  const Shape body = Union(Polygon(outline), Circle(c, kRoot));
  return Cover(Difference(body, Circle(c, kHole)), at);
}

Mask LetterA(const Target& at) {
  // Legs 2 px wide across their slope, apex flat, crossbar on whole pixel rows.
  const Shape left = Polygon({{3.5, 17}, {5.7, 17}, {11.1, 3}, {8.9, 3}});
  const Shape right = Polygon({{16.5, 17}, {14.3, 17}, {8.9, 3}, {11.1, 3}});
  const Shape outer = Polygon({{3.5, 17}, {8.9, 3}, {11.1, 3}, {16.5, 17}});
  const Shape bar = Intersection(outer, Rect(0, 11, 20, 13));
  return Cover(Union(Union(left, right), bar), at);
}

Mask LetterM(const Target& at) {
  return Cover(Polygon({{3, 17},
                        {3, 3},
                        {5.2, 3},
                        {10, 10.2},
                        {14.8, 3},
                        {17, 3},
                        {17, 17},
                        {15, 17},
                        {15, 6.3},
                        {10, 13.8},
                        {5, 6.3},
                        {5, 17}}),
               at);
}

// A window 16 × 14 with 1.5 px sides (outer edges on whole pixels) under a title bar;
// inside, a prompt ">" and a cursor "_".
Shape ConsoleShape() {
  const Shape frame = Difference(RoundedRect(2, 3, 18, 17, 1.2), Rect(3.5, 6.5, 16.5, 15.5));
  const Shape prompt = Stroke({{5.5, 8.5}, {7.75, 10.75}, {5.5, 13}}, 1.6);
  const Shape cursor = Rect(9, 12, 13, 13.5);
  return Union(frame, Union(prompt, cursor));
}

Mask Console(const Target& at) { return Cover(ConsoleShape(), at); }

Mask ConsoleStruck(const Target& at) {
  constexpr Point from{2.5, 17.5};
  constexpr Point to{17.5, 2.5};
  const Mask gap = Cover(Line({1, 19}, {19, 1}, 3.9), at);
  const Mask line = Cover(Line(from, to, 1.8), at);
  return Over(line, Without(Cover(ConsoleShape(), at), gap));
}

// An arc running clockwise from `from` to `to` degrees, ending in an arrowhead whose tip
// points along the circle's tangent.
Shape ArrowArc(Point c, double r, double from, double to) {
  constexpr double kStroke = 2.0;
  constexpr double kHeadHalf = 2.9;  // half the head's width across the band
  constexpr double kHeadLength = 3.4;
  const double a = to * std::numbers::pi / 180.0;
  const Point tangent{-std::sin(a), std::cos(a)};
  const Point base = OnCircle(c, r, to);
  const Point tip{base.x + tangent.x * kHeadLength, base.y + tangent.y * kHeadLength};
  return Union(Arc(c, r, kStroke, from, to + 2),
               Polygon({OnCircle(c, r + kHeadHalf, to), tip, OnCircle(c, r - kHeadHalf, to)}));
}

Mask Refresh(const Target& at) {
  constexpr Point c{10, 10};
  constexpr double r = 6.0;
  return Cover(Union(ArrowArc(c, r, 200, 315), ArrowArc(c, r, 20, 135)), at);
}

}  // namespace

Mask GlyphMask(Glyph glyph, int side) {
  const Target at{side, static_cast<double>(side) / kSide};
  switch (glyph) {
    case Glyph::kCross:
      return Cross(at);
    case Glyph::kGear:
      return Gear(at);
    case Glyph::kLetterA:
      return LetterA(at);
    case Glyph::kLetterM:
      return LetterM(at);
    case Glyph::kConsole:
      return Console(at);
    case Glyph::kConsoleStruck:
      return ConsoleStruck(at);
    case Glyph::kRefresh:
      return Refresh(at);
  }
  return Mask(side, side);
}

}  // namespace tamrik::artwork
