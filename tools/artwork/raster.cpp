/*
 * Draws vector shapes into pixels with smoothed edges. A shape is a bounding box plus a test for a
 * single point, and the combining functions build new tests out of existing ones. Mask::Cover
 * samples a shape into coverage from 0 to 1 per pixel, which Blurred can soften and Canvas::Paint
 * turns into colour through Blend. The canvas holds premultiplied colour, and Argb or RgbOver
 * converts it to bytes at the end. Coordinates are in pixels with y growing downwards, and pixel x
 * spans x to x + 1.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamrik::artwork {

namespace {

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Rounds to nearest, so 0.5 becomes 128; values outside 0 to 1 are clamped first.
int To8(double v) { return static_cast<int>(std::lround(Clamp01(v) * 255.0)); }

// Squared distance from p to the segment a-b.
double SegmentDistance2(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  // The projection of p is clamped to the segment, so beyond an end the distance is to that end:
  // for (0, 0) to (10, 0) and p = (12, 3), t drops from 1.2 to 1 and the result is 4 + 9 = 13. A
  // segment of no length counts as a point.
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x;
  const double ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// Needs at least one point; grow makes room for a stroke's half width.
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

// Works on straight, not premultiplied, colours and mixes alpha as well; t is not clamped.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Shape Polygon(std::vector<Point> points) {
  // The bounds must be taken before the points are moved into the test.
  const Box box = BoundsOf(points, 0.0);
  return Shape(box, [points = std::move(points)](double x, double y) {
    int winding = 0;
    const std::size_t n = points.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point& a = points[i];
      const Point& b = points[(i + 1) % n];
      // Counts the edges to the right of the point, downward ones as +1 and upward ones as -1. In
      // a square from (0, 0) to (10, 10), the point (5, 5) gets side = 50 from the right edge and
      // a winding of 1. Listing the corners the other way round gives -1, which is filled too.
      const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
      // Each edge includes its upper end and excludes its lower one, so a corner shared by two
      // edges is not counted twice and level edges never count.
      if (a.y <= y) {
        if (b.y > y && side > 0) ++winding;
      } else if (b.y <= y && side < 0) {
        --winding;
      }
    }
    return winding != 0;
  });
}

Shape Circle(Point centre, double radius) { return Ellipse(centre, radius, radius); }

Shape Ellipse(Point centre, double rx, double ry) {
  return Shape({centre.x - rx, centre.y - ry, centre.x + rx, centre.y + ry},
               [centre, rx, ry](double x, double y) {
                 const double u = (x - centre.x) / rx;
                 const double v = (y - centre.y) / ry;
                 return u * u + v * v <= 1.0;
               });
}

Shape Rect(double left, double top, double right, double bottom) {
  // The test accepts every point, so the edges come from the bounds alone.
  return Shape({left, top, right, bottom}, [](double, double) { return true; });
}

Shape RoundedRect(double left, double top, double right, double bottom, double radius) {
  return Shape({left, top, right, bottom}, [=](double x, double y) {
    // Measures from the nearest point of the rectangle shrunk by radius. With a square of 0 to 20
    // and radius 4, (1, 1) is 18 away squared and outside, while (2, 2) is 8 away and inside. The
    // radius may be at most half of either side, since clamp needs ordered limits.
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    const double dx = x - cx;
    const double dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
  });
}

// The ends are cut square at a and b, unlike those of Stroke. The points must differ, because the
// normal is divided by their distance.
Shape Line(Point a, Point b, double width) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  const double nx = -dy / len * width / 2;
  const double ny = dx / len * width / 2;
  return Polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
}

// Everything within half the width of the path belongs to it, which rounds the ends and joints. A
// path of one point draws a dot.
Shape Stroke(std::vector<Point> path, double width) {
  const Box box = BoundsOf(path, width / 2);
  const double r2 = width * width / 4;
  return Shape(box, [path = std::move(path), r2](double x, double y) {
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      if (SegmentDistance2({x, y}, path[i], path[i + 1]) <= r2) return true;
    }
    return path.size() == 1 && SegmentDistance2({x, y}, path[0], path[0]) <= r2;
  });
}

// Angles are in degrees from the right, growing clockwise on screen, and to must not be less than
// from.
Shape Arc(Point centre, double radius, double width, double from, double to) {
  const double outer = radius + width / 2;
  const double inner = radius - width / 2;
  const double span = to - from;
  return Shape({centre.x - outer, centre.y - outer, centre.x + outer, centre.y + outer},
               [=](double x, double y) {
                 const double dx = x - centre.x;
                 const double dy = y - centre.y;
                 const double d2 = dx * dx + dy * dy;
                 if (d2 > outer * outer || d2 < inner * inner) return false;
                 // Measuring from the start angle lets an arc cross 0: from 300 to 390, a point
                 // straight right gives -300, wraps to 60 and lies within the span of 90.
                 double angle = std::atan2(dy, dx) * 180.0 / std::numbers::pi - from;
                 angle = std::fmod(angle, 360.0);
                 if (angle < 0) angle += 360.0;
                 return angle <= span;
               });
}

Shape Union(Shape a, Shape b) {
  const Box box{std::min(a.box().left, b.box().left), std::min(a.box().top, b.box().top),
                std::max(a.box().right, b.box().right), std::max(a.box().bottom, b.box().bottom)};
  return Shape(box, [a = std::move(a), b = std::move(b)](double x, double y) {
    return a.Contains(x, y) || b.Contains(x, y);
  });
}

Shape Difference(Shape a, Shape b) {
  // Taking b away cannot enlarge a, so its bounds still hold.
  const Box box = a.box();
  return Shape(box, [a = std::move(a), b = std::move(b)](double x, double y) {
    return a.Contains(x, y) && !b.Contains(x, y);
  });
}

Shape Intersection(Shape a, Shape b) {
  const Box box{std::max(a.box().left, b.box().left), std::max(a.box().top, b.box().top),
                std::min(a.box().right, b.box().right), std::min(a.box().bottom, b.box().bottom)};
  return Shape(box, [a = std::move(a), b = std::move(b)](double x, double y) {
    return a.Contains(x, y) && b.Contains(x, y);
  });
}

Mask Mask::Cover(const Shape& shape, int width, int height) {
  Mask mask(width, height);
  const Box& box = shape.box();
  // Only pixels the bounds can touch are sampled, clipped to the mask; a shape wholly outside
  // leaves nothing to walk.
  const int x0 = std::max(0, static_cast<int>(std::floor(box.left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(box.top)));
  const int x1 = std::min(width - 1, static_cast<int>(std::ceil(box.right)));
  const int y1 = std::min(height - 1, static_cast<int>(std::ceil(box.bottom)));
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      int inside = 0;
      for (int j = 0; j < kSamples; ++j) {
        for (int i = 0; i < kSamples; ++i) {
          // Samples sit at the centres of a kSamples by kSamples grid within the pixel.
          if (shape.Contains(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples)) ++inside;
        }
      }
      mask.at(x, y) = static_cast<double>(inside) / (kSamples * kSamples);
    }
  }
  return mask;
}

Mask Mask::Blurred(double sigma) const {
  // Three sigma on each side hold nearly all the weight: sigma 1.5 gives a reach of 5 and 11
  // weights. Sigma must be above 0, as it is divided by.
  const int reach = static_cast<int>(std::ceil(sigma * 3));
  std::vector<double> kernel(2 * reach + 1);
  double sum = 0;
  for (int i = -reach; i <= reach; ++i) {
    kernel[i + reach] = std::exp(-(i * i) / (2 * sigma * sigma));
    sum += kernel[i + reach];
  }
  for (double& k : kernel) k /= sum;

  // The Gaussian separates, so a pass along rows and one along columns replace a full square of
  // weights per pixel. Neighbours outside the mask count as 0, which makes coverage fade towards
  // the borders.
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

// Lays c over what is there; c is straight and gets multiplied by its alpha here. Opaque white at
// half coverage on an empty pixel stores 0.5 in each field, and a second time 0.75.
void Canvas::Blend(int x, int y, Colour c, double coverage) {
  const double a = Clamp01(c.a * coverage);
  if (a <= 0) return;
  Premultiplied& p = pixels_[y * width_ + x];
  p.r = c.r * a + p.r * (1 - a);
  p.g = c.g * a + p.g * (1 - a);
  p.b = c.b * a + p.b * (1 - a);
  p.a = a + p.a * (1 - a);
}

void Canvas::Fill(const Shape& shape, Colour colour) { Paint(Mask::Cover(shape, width_, height_), colour); }

void Canvas::Fill(const Shape& shape, const Canvas::Shader& paint) {
  Canvas::Paint(Mask::Cover(shape, width_, height_), paint);
}

void Canvas::Paint(const Mask& mask, Colour colour) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) Blend(x, y, colour, mask.at(x, y));
  }
}

void Canvas::Paint(const Mask& mask, const Canvas::Shader& paint) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The shader is asked at the pixel's centre, and only where the mask has coverage.
      if (mask.at(x, y) > 0) Blend(x, y, paint(x + 0.5, y + 0.5), mask.at(x, y));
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
  // Alpha that rounds to 0 drops the colour as well, so such pixels all come out as 0.
  if (a == 0) return 0;
  return a << 24 | static_cast<std::uint32_t>(To8(c.r)) << 16 | static_cast<std::uint32_t>(To8(c.g)) << 8 |
         static_cast<std::uint32_t>(To8(c.b));
}

std::uint32_t Canvas::RgbOver(int x, int y, std::uint32_t background) const {
  const Premultiplied& p = pixels_[y * width_ + x];
  const Colour bg = FromRgb(background);
  const auto channel = [&](double premul, double under) {
    // The stored colour already carries its alpha, so only the background is scaled: half-covered
    // white over black gives 128, over white 255.
    return static_cast<std::uint32_t>(To8(premul + under * (1 - p.a)));
  };
  return channel(p.r, bg.r) << 16 | channel(p.g, bg.g) << 8 | channel(p.b, bg.b);
}

}  // namespace tamrik::artwork
