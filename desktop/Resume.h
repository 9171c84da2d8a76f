#pragma once
// Handlers run with errors resumed: a failing statement is skipped and the
// handler goes on. Ending the program is never swallowed.
#include <utility>

namespace desktop {

// Thrown by a backend whose End cannot stop the process at once (the scripted
// desktop); nothing in the program catches it.
struct EndProgram {};

// Runs one statement; a failure inside it is dropped.
template <class Statement>
void Resume(Statement&& statement) {
  try {
    std::forward<Statement>(statement)();
  } catch (const EndProgram&) {
    throw;
  } catch (...) {
  }
}

// Evaluates a test; a test that fails to evaluate counts as met, so the
// statement it guards runs next.
template <class Test>
bool ResumeTest(Test&& test) {
  try {
    return std::forward<Test>(test)();
  } catch (const EndProgram&) {
    throw;
  } catch (...) {
    return true;
  }
}

}  // namespace desktop
