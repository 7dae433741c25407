// A small vector rasteriser for the program's artwork: shapes are inside-tests over the
// plane, and a pixel's coverage is the share of a fixed grid of samples that fall inside.
// Everything is plain double arithmetic in a fixed order, so a drawing always gives the
// same bytes.
#pragma once

#include <cstdint>
#include <array>
#include <memory>
#include <vector>

namespace tamrik::artwork {

struct Point {
  double x = 0;
  double y = 0;
};

// Straight (not premultiplied) colour; channels 0..1.
struct Colour {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;
};

Colour FromRgb(std::uint32_t rrggbb, double alpha = 1.0);
// t = 0 gives a, t = 1 gives b.
Colour Mix(Colour a, Colour b, double t);

struct Box {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
};

// A region of the plane, y pointing down: an inside test and a box that holds the region.
// A shape is a shared handle to plain data with one test per kind (not a closure per
// shape): the program carries this code, and its size counts.
class Shape {
 public:
  const Box& box() const;
  bool Contains(double x, double y) const;

 private:
  enum class Kind : unsigned char { kPolygon, kEllipse, kRect, kRoundedRect, kStroke, kArc, kUnion, kDifference,
                                    kIntersection };
  struct Node;
  static Shape Make(Kind kind, Box box, std::vector<Point> points = {}, std::array<double, 6> numbers = {});
  static Shape Combine(Kind kind, Box box, const Shape& a, const Shape& b);
  bool Inside(double x, double y) const;

  friend Shape Polygon(std::vector<Point> points);
  friend Shape Ellipse(Point centre, double rx, double ry);
  friend Shape Rect(double left, double top, double right, double bottom);
  friend Shape RoundedRect(double left, double top, double right, double bottom, double radius);
  friend Shape Stroke(std::vector<Point> path, double width);
  friend Shape Arc(Point centre, double radius, double width, double from, double to);
  friend Shape Union(const Shape& a, const Shape& b);
  friend Shape Difference(const Shape& a, const Shape& b);
  friend Shape Intersection(const Shape& a, const Shape& b);

  std::shared_ptr<const Node> node_;
};

struct Shape::Node {
  Kind kind;
  Box box;
  std::vector<Point> points;      // a polygon's corners, a stroke's path
  std::array<double, 6> numbers;  // the kind's own measures
  Shape a, b;                     // the operands of a union, difference or intersection
};

inline const Box& Shape::box() const { return node_->box; }

inline bool Shape::Contains(double x, double y) const {
  const Box& b = node_->box;
  return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom && Inside(x, y);
}

Shape Polygon(std::vector<Point> points);  // non-zero winding rule
Shape Circle(Point centre, double radius);
Shape Ellipse(Point centre, double rx, double ry);
Shape Rect(double left, double top, double right, double bottom);
Shape RoundedRect(double left, double top, double right, double bottom, double radius);
// A straight band of the given width between a and b, cut square at both ends.
Shape Line(Point a, Point b, double width);
// A polyline of the given width with round joins and round ends.
Shape Stroke(std::vector<Point> path, double width);
// A circular band centred on `radius`, from angle `from` to `to` in degrees; angles grow
// clockwise on screen, 0 points right. Ends are cut along the radius.
Shape Arc(Point centre, double radius, double width, double from, double to);

Shape Union(const Shape& a, const Shape& b);
Shape Difference(const Shape& a, const Shape& b);
Shape Intersection(const Shape& a, const Shape& b);

// Coverage of each pixel, 0..1. A drawing is made in its own units (the pixels of its
// 96-DPI size); `scale` pixels of the mask make one unit, so the same shapes give a larger
// picture for a higher display scale. At scale 1 the samples are those of the unscaled
// drawing, bit for bit.
class Mask {
 public:
  Mask(int width, int height) : width_(width), height_(height), values_(width * height, 0.0) {}

  // Samples per pixel side: 16 × 16 samples give 257 levels of coverage. A drawing at a
  // larger scale takes fewer per pixel, so that it costs what the unscaled one costs (at
  // twice the size, 8 × 8 on each of four times the pixels).
  static constexpr int kSamples = 16;
  static int SamplesAt(double scale);
  static Mask Cover(const Shape& shape, int width, int height, double scale = 1.0);

  int width() const { return width_; }
  int height() const { return height_; }
  double at(int x, int y) const { return values_[y * width_ + x]; }
  double& at(int x, int y) { return values_[y * width_ + x]; }

  // Gaussian blur with the given standard deviation; the edges are treated as empty.
  Mask Blurred(double sigma) const;

 private:
  int width_;
  int height_;
  std::vector<double> values_;
};

// A colour running from `top` at y0 to `bottom` at y1, the same above and below.
struct Gradient {
  std::uint32_t top;
  std::uint32_t bottom;
  double y0;
  double y1;
  Colour At(double y) const;
};

// A picture with premultiplied colour and alpha; starts fully transparent.
class Canvas {
 public:

  // `scale` as for Mask: shapes and shaders are in the drawing's own units.
  Canvas(int width, int height, double scale = 1.0)
      : width_(width), height_(height), scale_(scale), pixels_(width * height) {}

  int width() const { return width_; }
  int height() const { return height_; }
  double scale() const { return scale_; }

  void Fill(const Shape& shape, Colour colour);
  // Colour chosen per pixel, at its centre.
  void Fill(const Shape& shape, const Gradient& paint);
  void Paint(const Mask& mask, Colour colour);
  void Paint(const Mask& mask, const Gradient& paint);

  Colour Pixel(int x, int y) const;  // straight colour
  // 0xAARRGGBB, straight colour, each channel rounded to 8 bits.
  std::uint32_t Argb(int x, int y) const;
  // 0x00RRGGBB of the picture laid over an opaque background.
  std::uint32_t RgbOver(int x, int y, std::uint32_t background) const;

 private:
  struct Premultiplied {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
  };
  void Blend(int x, int y, Colour c, double coverage);

  int width_;
  int height_;
  double scale_;
  std::vector<Premultiplied> pixels_;
};

}  // namespace tamrik::artwork
