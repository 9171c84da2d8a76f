#pragma once
// Timings gathered during the run and printed at its end: count, median, worst.
#include <string>

namespace e2e {

void RecordFigure(const std::string& name, double milliseconds);
std::string FiguresReport();

}  // namespace e2e
