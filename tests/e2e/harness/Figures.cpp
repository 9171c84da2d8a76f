/*
 * Collects named timings in one map shared by the whole process and turns them into a text table,
 * one line a name in name order.
 */
#include "Figures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace e2e {

namespace {

std::map<std::string, std::vector<double>>& Figures() {
  static std::map<std::string, std::vector<double>> figures;
  return figures;
}

}  // namespace

void RecordFigure(const std::string& name, double milliseconds) {
  Figures()[name].push_back(milliseconds);
}

std::string FiguresReport() {
  std::string report;
  // Each entry is copied, so sorting leaves the recorded order alone.
  for (auto [name, values] : Figures()) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // A name exists once a value was pushed, so n is at least 1.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    char line[256];
    std::snprintf(line, sizeof line, "  %-44s n=%-3zu median %7.0f ms  worst %7.0f ms\n",
                  name.c_str(), n, median, values.back());
    report += line;
  }
  return report;
}

}  // namespace e2e
