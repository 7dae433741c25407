// A small vector rasteriser for the program's artwork: shapes are inside-tests over the
// plane, and a pixel's coverage is the share of a fixed grid of samples that fall inside.
// Everything is plain double arithmetic in a fixed order, so a drawing always gives the
// same bytes.
#pragma once

#include <cstdint>
#include <functional>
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
class Shape {
 public:
  using Test = std::function<bool(double x, double y)>;

  Shape(Box box, Test test) : box_(box), test_(std::move(test)) {}

  const Box& box() const { return box_; }
  bool Contains(double x, double y) const {
    return x >= box_.left && x <= box_.right && y >= box_.top && y <= box_.bottom && test_(x, y);
  }

 private:
  Box box_;
  Test test_;
};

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

Shape Union(Shape a, Shape b);
Shape Difference(Shape a, Shape b);
Shape Intersection(Shape a, Shape b);

// Coverage of each pixel, 0..1.
class Mask {
 public:
  Mask(int width, int height) : width_(width), height_(height), values_(width * height, 0.0) {}

  // Samples per pixel side: 16 × 16 samples give 257 levels of coverage.
  static constexpr int kSamples = 16;
  static Mask Cover(const Shape& shape, int width, int height);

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

// A picture with premultiplied colour and alpha; starts fully transparent.
class Canvas {
 public:
  using Shader = std::function<Colour(double x, double y)>;

  Canvas(int width, int height) : width_(width), height_(height), pixels_(width * height) {}

  int width() const { return width_; }
  int height() const { return height_; }

  void Fill(const Shape& shape, Colour colour);
  // Colour chosen per pixel (at its centre), e.g. a gradient.
  void Fill(const Shape& shape, const Shader& paint);
  void Paint(const Mask& mask, Colour colour);
  void Paint(const Mask& mask, const Shader& paint);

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
  std::vector<Premultiplied> pixels_;
};

}  // namespace tamrik::artwork
