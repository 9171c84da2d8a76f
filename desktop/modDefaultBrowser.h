#pragma once
#include <cstdint>
#include <string>

#include "desktop/Controls.h"

namespace modDefaultBrowser {

constexpr std::int32_t SW_SHOWNORMAL = 1;

// Hands a document or web address to the shell, which opens it with its
// default program; the form's window owns the call.
void OpenWithDefault(desktop::Form& form, const std::string& target, std::int32_t showCommand);

}  // namespace modDefaultBrowser
