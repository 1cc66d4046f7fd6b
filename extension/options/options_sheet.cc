#include "extension/options/options_sheet.h"

#include <array>
#include <atomic>
#include <memory>

#include "extension/core/toolbar_messages.h"
#include "extension/options/option_copies.h"
#include "extension/options/options_pages.h"
#include "extension/resources/options_dialogs.h"
#include "extension/settings/settings_table.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/window.h"

namespace {

// One sheet per process at a time.
std::atomic<bool> g_sheet_open{false};

// Clears the flag when the sheet's call returns, however it returns.
struct SheetOpenFlagClearer {
  ~SheetOpenFlagClearer() { g_sheet_open = false; }
};

void TellToolbarToRebuild() {
  HWND toolbar = FindToolbarWindow(GetForegroundWindow());
  if (toolbar != nullptr) PostMessageA(toolbar, TOOLBAR_REBUILD, 0, 0);
}

void EnsurePageResources(HINSTANCE module) {
  DialogTemplate registered;
  if (!FindDialogTemplate(module, MAKEINTRESOURCEA(kGeneralPageId), &registered)) RegisterOptionsPageResources(module);
}

}  // namespace

bool ShowOptionsSheet(HINSTANCE module, int start_page) {
  // 1. A second request while the sheet is open does nothing.
  if (g_sheet_open.exchange(true)) return true;
  const SheetOpenFlagClearer clear_flag;
  if (start_page < 0 || start_page >= kOptionsPageCount) start_page = kGeneralPage;

  EnsurePageResources(module);

  // 3. The settings key; without it nothing is shown.
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return true;

  // 2 and 4. The pages in tab order, their copies read from the key.
  OptionCopies copies = ReadOptionCopies(key);
  std::array<std::unique_ptr<OptionsPage>, kOptionsPageCount> pages;
  std::array<PROPSHEETPAGEA, kOptionsPageCount> descriptions{};
  for (int i = 0; i < kOptionsPageCount; ++i) {
    pages[i] = std::make_unique<OptionsPage>(static_cast<OptionsPageIndex>(i), copies, module, i == start_page);
    descriptions[i] = pages[i]->Description();
  }
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = GetActiveWindow();
  header.hInstance = module;
  header.pszCaption = "Tavisko! Advanced Settings";
  header.nPages = kOptionsPageCount;
  header.nStartPage = static_cast<UINT>(start_page);
  header.ppsp = descriptions.data();

  // 5 and 6. Modal; anything but OK writes nothing.
  if (PropertySheetA(&header) != 1) return true;

  // 7 and 8. Everything back, then the toolbar shows the changes.
  WriteOptionCopies(key, copies);
  key.Close();
  TellToolbarToRebuild();
  return true;
}
