/*
 * Asks the shell to open a target, passing empty parameters and working folder.
 */
#include "desktop/modDefaultBrowser.h"

namespace modDefaultBrowser {

void OpenWithDefault(desktop::Form& form, const std::string& target, std::int32_t showCommand) {
  form.os().ShellExecuteA(form.hWnd(), "Open", target, "", "", showCommand);
}

}  // namespace modDefaultBrowser
