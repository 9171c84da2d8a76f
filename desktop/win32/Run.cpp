#include "desktop/win32/Run.h"

#include <windows.h>

#include "desktop/win32/FormHost.h"
#include "desktop/win32/Win32Services.h"

namespace desktop::win32 {

int RunForm(const FormFactory& makeForm, const char* appTitle) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // Kept for the life of the process: End leaves through ExitProcess, not through here.
  static Win32Services services(appTitle ? appTitle : "");
  std::unique_ptr<desktop::Form> form;
  try {
    form = makeForm(services);
  } catch (...) {
    return 1;
  }
  FormHost host(instance, *form);
  // Without a window Load still runs: the prompt and the ends need none.
  if (host.Create()) {
    services.SetOwnerWindow(host.window());
    services.StackWithForm(host.window(), &host.covers());
  }
  form->Attach(&host);
  host.StartTimers();
  host.RaiseLoad();

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace desktop::win32
