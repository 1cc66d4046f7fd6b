// Registration of the dialog class and the standard controls, once per process.
#include <mutex>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/dialogs/sys_link.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

void Register(const char* name, WNDPROC proc, int extra, int background = -1) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.lpszClassName = name;
  if (background >= 0) wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(background + 1));
  RegisterClassExA(&wc);  // an existing class (registered earlier) is fine
}

// The classes exist as soon as the library is loaded, like the system's own.
struct RegisterAtLoad {
  RegisterAtLoad() { RegisterDialogClasses(); }
} register_at_load;

}  // namespace

void RegisterDialogClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    DWORD error = GetLastError();
    Register(WC_DIALOG, DefDlgProcA, DLGWINDOWEXTRA, COLOR_BTNFACE);
    Register(WC_BUTTONA, tkdlg::ButtonWindowProc(), 0);
    Register(WC_EDITA, tkdlg::EditWindowProc(), 0);
    Register(WC_STATICA, tkdlg::StaticWindowProc(), 0);
    Register(WC_COMBOBOXA, tkdlg::ComboBoxWindowProc(), 0);
    Register(UPDOWN_CLASSA, tkdlg::UpDownWindowProc(), 0);
    Register(WC_LINK, tkdlg::SysLinkWindowProc(), 0);
    SetLastError(error);
  });
}
