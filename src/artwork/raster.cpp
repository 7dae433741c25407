/*
 * Draws smooth-edged shapes in software. Shapes are trees of constant nodes that answer whether a
 * point lies inside; Mask::Cover samples that answer several times per pixel to get a coverage
 * from 0 to 1, and Canvas blends a colour or gradient through the mask. Shapes and gradients are
 * measured in drawing units, masks and canvases in pixels, and scale is the pixels per unit.
 * Canvas pixels hold colour already multiplied by alpha, so a reader has to go through Pixel, Argb
 * or RgbOver to get usable colours.
 */
#include "artwork/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamrik::artwork {

namespace {

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

int To8(double v) { return static_cast<int>(std::lround(Clamp01(v) * 255.0)); }

// Squared distance from p to the segment a-b.
double SegmentDistance2(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // Clamping t to the segment makes points beyond an end measure to that end, which gives strokes
  // their round caps and joins. A segment of no length takes t = 0 and measures to a.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x;
  const double ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// The list must hold at least one point, since the box starts from the first.
Box BoundsOf(const std::vector<Point>& points, double grow) {
  Box box{points.front().x, points.front().y, points.front().x, points.front().y};
  for (const Point& p : points) {
    box.left = std::min(box.left, p.x);
    box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x);
    box.bottom = std::max(box.bottom, p.y);
  }
  return {box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
}

}  // namespace

Colour FromRgb(std::uint32_t rrggbb, double alpha) {
  return {((rrggbb >> 16) & 0xFF) / 255.0, ((rrggbb >> 8) & 0xFF) / 255.0, (rrggbb & 0xFF) / 255.0, alpha};
}

Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// What the numbers mean depends on the kind: each factory below sets an order that Inside must
// read back the same way.
Shape Shape::Make(Kind kind, Box box, std::vector<Point> points, std::array<double, 6> numbers) {
  Shape shape;
  shape.node_ = std::make_shared<const Node>(Node{kind, box, std::move(points), numbers, {}, {}});
  return shape;
}

Shape Shape::Combine(Kind kind, Box box, const Shape& a, const Shape& b) {
  Shape shape;
  shape.node_ = std::make_shared<const Node>(Node{kind, box, {}, {}, a, b});
  return shape;
}

Shape Polygon(std::vector<Point> points) {
  // The box is taken before the points are moved away.
  const Box box = BoundsOf(points, 0.0);
  return Shape::Make(Shape::Kind::kPolygon, box, std::move(points));
}

Shape Circle(Point centre, double radius) { return Ellipse(centre, radius, radius); }

Shape Ellipse(Point centre, double rx, double ry) {
  return Shape::Make(Shape::Kind::kEllipse, {centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry}, {},
                     {centre.x, centre.y, rx, ry});
}

Shape Rect(double left, double top, double right, double bottom) {
  return Shape::Make(Shape::Kind::kRect, {left, top, right, bottom});
}

Shape RoundedRect(double left, double top, double right, double bottom, double radius) {
  return Shape::Make(Shape::Kind::kRoundedRect, {left, top, right, bottom}, {}, {radius});
}

Shape Line(Point a, Point b, double width) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  // The corners lie half the width to each side along the normal, so the ends are square, unlike a
  // Stroke's. From (0, 0) to (10, 0) at width 2 the normal is (0, 1) and the band spans y from -1
  // to 1. The two points must differ, because the normal is divided by their distance.
  const double len = std::sqrt(dx * dx + dy * dy);
  const double nx = -dy / len * width / 2;
  const double ny = dx / len * width / 2;
  return Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
}

Shape Stroke(std::vector<Point> path, double width) {
  const Box box = BoundsOf(path, width / 2);
  // Stores the square of half the width, so Inside can compare squared distances without a root:
  // width 1.6 gives 0.64.
  return Shape::Make(Shape::Kind::kStroke, box, std::move(path), {width * width / 4});
}

Shape Arc(Point centre, double radius, double width, double from, double to) {
  const double outer = radius + width / 2;
  const double inner = radius - width / 2;
  // The box is that of the whole outer circle, whatever the angles. The last number is the sweep,
  // not the end angle.
  return Shape::Make(Shape::Kind::kArc, {centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer},
                     {}, {centre.x, centre.y, outer, inner, from, to - from});
}

Shape Union(const Shape& a, const Shape& b) {
  return Shape::Combine(Shape::Kind::kUnion,
                        {std::min(a.box().left, b.box().left), std::min(a.box().top, b.box().top),
                         std::max(a.box().right, b.box().right), std::max(a.box().bottom, b.box().bottom)},
                        a, b);
}

// Cutting b away cannot enlarge a, so the box of a still fits.
Shape Difference(const Shape& a, const Shape& b) { return Shape::Combine(Shape::Kind::kDifference, a.box(), a, b); }

Shape Intersection(const Shape& a, const Shape& b) {
  return Shape::Combine(Shape::Kind::kIntersection,
                        {std::max(a.box().left, b.box().left), std::max(a.box().top, b.box().top),
                         std::min(a.box().right, b.box().right), std::min(a.box().bottom, b.box().bottom)},
                        a, b);
}

bool Shape::Inside(double x, double y) const {
  const Node& node = *node_;
  const std::array<double, 6>& n = node.numbers;
  const std::vector<Point>& points = node.points;
  const Box& box = node.box;
  switch (node.kind) {
    // Counts the edges crossed by a ray running right from the point: +1 for an edge going down,
    // -1 for one going up. Each edge includes its upper end but not its lower one, so a vertex
    // shared by two edges is not counted twice and level edges do not count. Overlapping parts of
    // one outline running the same way stay filled.
    case Kind::kPolygon: {  // non-zero winding rule
      int winding = 0;
      const std::size_t count = points.size();
      for (std::size_t i = 0; i < count; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % count];
        const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
        if (a.y <= y) {
          if (b.y > y && side > 0) ++winding;
        } else if (b.y <= y && side < 0) {
          --winding;
        }
      }
      return winding != 0;
    }
    case Kind::kEllipse: {
      const double u = (x - n[0]) / n[2];
      const double v = (y - n[1]) / n[3];
      return u * u + v * v <= 1.0;
    }
    // A rectangle is its own box, so this answer holds only for a point already known to be in the
    // box.
    case Kind::kRect:
      return true;
    case Kind::kRoundedRect: {
      const double radius = n[0];
      // Takes the nearest point of the rectangle inset by the radius, so only the corners are
      // rounded. For the box 2, 3, 18, 17 with radius 1.2, the point (2.1, 3.1) is 1.1 off both
      // ways, and 2.42 > 1.44 puts it outside; (10, 3.1) gives 1.21 and is inside. The radius must
      // not exceed half of either side, or the clamp limits would cross.
      const double cx = std::clamp(x, box.left + radius, box.right - radius);
      const double cy = std::clamp(y, box.top + radius, box.bottom - radius);
      const double dx = x - cx;
      const double dy = y - cy;
      return dx * dx + dy * dy <= radius * radius;
    }
    case Kind::kStroke: {
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        if (SegmentDistance2({x, y}, points[i], points[i + 1]) <= n[0]) return true;
      }
      // A path of one point has no segments and is drawn as a disc; the top of the exclamation
      // mark relies on this.
      return points.size() == 1 && SegmentDistance2({x, y}, points[0], points[0]) <= n[0];
    }
    case Kind::kArc: {
      const double dx = x - n[0];
      const double dy = y - n[1];
      const double d2 = dx * dx + dy * dy;
      if (d2 > n[2] * n[2] || d2 < n[3] * n[3]) return false;
      // The angle is measured from the arc's start and brought into 0 to 360, so an arc may pass
      // through the 0 degree direction. For an arc from 200 to 317, straight up is -90, which
      // becomes -290, then 70, within the sweep of 117.
      double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi - n[4];
      angle = std::fmod(angle, 360.0);
      if (angle < 0) angle += 360.0;
      return angle <= n[5];
    }
    case Kind::kUnion:
      return node.a.Contains(x, y) || node.b.Contains(x, y);
    case Kind::kDifference:
      return node.a.Contains(x, y) && !node.b.Contains(x, y);
    case Kind::kIntersection:
      return node.a.Contains(x, y) && node.b.Contains(x, y);
  }
  return false;
}

Colour Gradient::At(double y) const {
  // Above y0 and below y1 the end colours continue unchanged; y0 and y1 must differ.
  return Mix(FromRgb(top), FromRgb(bottom), std::clamp((y - y0) / (y1 - y0), 0.0, 1.0));
}

int Mask::SamplesAt(double scale) {
  if (scale == 1.0) return kSamples;
  // Larger scales need fewer samples per pixel to keep about the same density per drawing unit:
  // scale 2 halves the count per axis, but never below 4, which is 16 per pixel.
  return std::max(4, static_cast<int>(std::lround(kSamples / scale)));
}

Mask Mask::Cover(const Shape& shape, int width, int height, double scale) {
  Mask mask(width, height);
  const int samples = SamplesAt(scale);
  const Box& box = shape.box();
  // Visits just the pixels the shape's box can touch, rounded outwards and clipped to the mask.
  const int x0 = std::max(0, static_cast<int>(std::floor(box.left * scale)));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.top * scale)));
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(box.right * scale)));
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(box.bottom * scale)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int inside = 0;
      for (int j = 0; j < samples; ++j) {
        for (int i = 0; i < samples; ++i) {
          // Samples sit at the centres of a grid within the pixel, at 0.125, 0.375, 0.625 and
          // 0.875 for four per axis, and are divided by scale to reach drawing units.
          if (shape.Contains((x + (i + 0.5) / samples) / scale, (y + (j + 0.5) / samples) / scale)) ++inside;
        }
      }
      mask.at(x, y) = static_cast<double>(inside) / (samples * samples);
    }
  }
  return mask;
}

Mask Mask::Blurred(double sigma) const {
  // The kernel is cut off at three sigma, so 1.6 gives a reach of 5 and 11 weights; sigma must be
  // above 0. Dividing by the sum keeps the total coverage unchanged away from the borders.
  const int reach = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> kernel(2 * reach + 1);
  double sum = 0;
  for (int i = -reach; i <= reach; ++i) {
    kernel[i + reach] = std::exp(-(i * i) / (2 * sigma * sigma));
    sum += kernel[i + reach];
  }
  for (double& k : kernel) k /= sum;

  // A Gaussian splits into a pass along rows and one along columns, far fewer steps than a square
  // kernel. Neighbours off the mask count as 0, so coverage fades towards the borders.
  Mask across(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      double v = 0;
      for (int i = -reach; i <= reach; ++i) {
        const int sx = x + i;
        if (sx >= 0 && sx < width_) v += at(sx, y) * kernel[i + reach];
      }
      across.at(x, y) = v;
    }
  }
  Mask result(width_, height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      double v = 0;
      for (int i = -reach; i <= reach; ++i) {
        const int sy = y + i;
        if (sy >= 0 && sy < height_) v += across.at(x, sy) * kernel[i + reach];
      }
      result.at(x, y) = v;
    }
  }
  return result;
}

void Canvas::Blend(int x, int y, Colour c, double coverage) {
  const double a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  Premultiplied& p = pixels_[y * width_ + x];
  // Source-over on premultiplied values. Red at half coverage on an empty pixel gives r = a = 0.5;
  // a second such layer gives 0.75 for both, still pure red once divided.
  p.r = c.r * a + p.r * (1 - a);
  p.g = c.g * a + p.g * (1 - a);
  p.b = c.b * a + p.b * (1 - a);
  p.a = a + p.a * (1 - a);
}

void Canvas::Fill(const Shape& shape, Colour colour) { Paint(Mask::Cover(shape, width_, height_, scale_), colour); }

void Canvas::Fill(const Shape& shape, const Gradient& paint) {
  Canvas::Paint(Mask::Cover(shape, width_, height_, scale_), paint);
}

// The mask is read at every canvas pixel, so it must be at least as large as the canvas.
void Canvas::Paint(const Mask& mask, Colour colour) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) Blend(x, y, colour, mask.at(x, y));
  }
}

void Canvas::Paint(const Mask& mask, const Gradient& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The gradient is taken at the row's centre in drawing units: row 0 at scale 2 reads y =
      // 0.25.
      if (mask.at(x, y) > 0) Blend(x, y, paint.At((y + 0.5) / scale_), mask.at(x, y));
    }
  }
}

Colour Canvas::Pixel(int x, int y) const {
  const Premultiplied& p = pixels_[y * width_ + x];
  // An empty pixel has no colour to recover, and dividing by its alpha would fail.
  if (p.a <= 0) return {0, 0, 0, 0};
  return {p.r / p.a, p.g / p.a, p.b / p.a, p.a};
}

std::uint32_t Canvas::Argb(int x, int y) const {
  const Colour c = Pixel(x, y);
  const auto a = static_cast<std::uint32_t>(To8(c.a));
  // Alpha too faint for one step of 255 gives plain 0, so no stray colour remains in a fully
  // transparent pixel.
  if (a == 0) return 0;
  return a << 24 | static_cast<std::uint32_t>(To8(c.r)) << 16 | static_cast<std::uint32_t>(To8(c.g)) << 8 |
         static_cast<std::uint32_t>(To8(c.b));
}

std::uint32_t Canvas::RgbOver(int x, int y, std::uint32_t background) const {
  const Premultiplied& p = pixels_[y * width_ + x];
  const Colour bg = FromRgb(background);
  const auto channel = [&](double premul, double under) {
    // The stored colour already includes its alpha, so just the background is weighted. Red at
    // 0.75 over white gives 255 for red and 64 for green and blue.
    return static_cast<std::uint32_t>(To8(premul + under * (1 - p.a)));
  };
  return channel(p.r, bg.r) << 16 | channel(p.g, bg.g) << 8 | channel(p.b, bg.b);
}

}  // namespace tamrik::artwork
