#pragma once
// Starts the toolkit on X: the window, the form hosted in it, and the event
// loop until the host ends the program.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Controls.h"
#include "desktop/x11/Options.h"

namespace desktop::x11 {

using FormFactory = std::function<std::unique_ptr<desktop::Form>(desktop::Services&)>;

// Runs the form as options.mode says. Returns only when it cannot start: 1
// after a line on stderr. Otherwise the process ends inside, with 0, on
// SIGTERM, SIGINT or the window's end, and in the saver's own run when the
// form ends it.
int RunForm(const FormFactory& makeForm, const Options& options,
            const std::vector<std::string>& args, const char* appTitle);

template <class F>
int Run(const Options& options, const std::vector<std::string>& args, const char* appTitle) {
  return RunForm([](desktop::Services& os) { return std::unique_ptr<desktop::Form>(new F(os)); },
                 options, args, appTitle);
}

}  // namespace desktop::x11
