#pragma once
// Timings gathered during the run and printed at its end: count, median, worst.
// A figure "A to B" counts from just after the test did A (the call that gave
// the input, sent the signal or ran the command has returned; a launch: just
// before the spawn) to the first poll that saw B. docs/testing.md lists them.
#include <string>

namespace e2e {

void RecordFigure(const std::string& name, double milliseconds);
std::string FiguresReport();

}  // namespace e2e
