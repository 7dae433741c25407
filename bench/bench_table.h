// What the benchmark programs share: a fine clock, a set of samples summed up as median,
// min and max, and the rows of the performance table they print (Markdown, ASCII only: the
// rows pass through Wine's console to a terminal or a file unchanged).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace tamrik::bench {

// Milliseconds of the performance counter (fractions kept).
inline double NowMs() {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency);
}

inline std::string Number(double value, int decimals = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

class Samples {
 public:
  void Add(double value) { values_.push_back(value); }
  bool empty() const { return values_.empty(); }
  std::size_t size() const { return values_.size(); }
  // The middle value (the mean of the two middle ones for an even count).
  double Median() const {
    std::vector<double> v = Sorted();
    if (v.empty()) return 0;
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Min() const { return values_.empty() ? 0 : *std::min_element(values_.begin(), values_.end()); }
  double Max() const { return values_.empty() ? 0 : *std::max_element(values_.begin(), values_.end()); }
  // "231 (220-260)": median, then min and max, with the given number of decimals.
  std::string Summary(int decimals = 0) const {
    if (values_.empty()) return "-";
    return Number(Median(), decimals) + " (" + Number(Min(), decimals) + "-" + Number(Max(), decimals) + ")";
  }

 private:
  std::vector<double> Sorted() const {
    std::vector<double> v = values_;
    std::sort(v.begin(), v.end());
    return v;
  }
  std::vector<double> values_;
};

// "1.32x", or "-" when either is unknown (negative) or the anchor is zero.
inline std::string Ratio(double value, double anchor) {
  if (anchor <= 0 || value < 0) return "-";
  return Number(value / anchor, 2) + "x";
}

// One row: the figure, what was measured, its anchor measured in the same run, how they
// compare, and the goal set for it (a reading aid: no time passes or fails).
inline void PrintRow(const std::string& figure, const std::string& measured, const std::string& anchor,
                     const std::string& comparison, const std::string& goal) {
  std::printf("| %s | %s | %s | %s | %s |\n", figure.c_str(), measured.c_str(), anchor.c_str(), comparison.c_str(),
              goal.c_str());
  std::fflush(stdout);
}

// The rows that could not be measured (a program that did not start, a status that never
// came, a count it could not read). Each says so in its own cell, and the benchmark program
// ends with a non-zero exit code, so a broken row fails the run instead of printing a
// figure that means nothing.
class Unmeasured {
 public:
  // The cell's text for a figure not taken, and why; counted.
  std::string Because(const std::string& why) {
    ++count_;
    return "NOT MEASURED: " + why;
  }
  int count() const { return count_; }
  int ExitCode() const { return count_ == 0 ? 0 : 1; }

 private:
  int count_ = 0;
};

}  // namespace tamrik::bench
