#pragma once
// Starts the toolkit: creates the form, its hidden window and timers, raises
// Load and handles messages until the program ends.
#include <functional>
#include <memory>

#include "desktop/Controls.h"

namespace desktop::win32 {

using FormFactory = std::function<std::unique_ptr<desktop::Form>(desktop::Services&)>;

// The process's exit code when the message loop ends without End.
int RunForm(const FormFactory& makeForm, const char* appTitle);

template <class F>
int Run(const char* appTitle) {
  return RunForm([](desktop::Services& os) { return std::unique_ptr<desktop::Form>(new F(os)); },
                 appTitle);
}

}  // namespace desktop::win32
