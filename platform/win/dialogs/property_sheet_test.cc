/*
 * Drives real modal property sheets with three small pages and checks page notifications, tab
 * painting and return values. PropertySheetA blocks until the sheet closes, so a test installs its
 * ScopedModalHook first, and the hook's lambda inspects the open sheet and ends by pressing a
 * button or key that closes it. PageProc serves the three pages: it appends what it receives to
 * the global `events` and takes its answers from the global `behaviour`. Both globals outlive a
 * test, so SetUp resets them along with the templates and the header.
 */
#include "platform/win/dialogs/property_sheet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/window.h"

namespace {

using dlgtest::ScopedModalHook;
using dlgtest::TestModule;
using dlgtest::TestWindow;

// How each page answers, and what every page saw, as "index:event".
struct PageBehaviour {
  // Answers TRUE to PSN_KILLACTIVE, which vetoes leaving the page.
  bool keep_on_kill = false;
  LRESULT apply_answer = PSNRET_NOERROR;
};
// Indexed by the page's lParam, which SetUp sets to 0, 1 or 2. A hook may change an entry while
// the sheet is open, and the next notification uses the new value.
PageBehaviour behaviour[3];
std::vector<std::string> events;

// The page learns its index from the PROPSHEETPAGEA passed at WM_INITDIALOG and keeps it in
// DWLP_USER, since later notifications do not carry it. An answer reaches the sheet through
// DWLP_MSGRESULT, and only counts when the procedure also returns TRUE.
INT_PTR PageProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    const auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lparam);
    SetWindowLongPtrA(page, DWLP_USER, psp->lParam);
    events.push_back(std::to_string(psp->lParam) + ":init");
    // TRUE leaves the initial focus to the dialog manager, which the focus checks on items 301 and
    // 302 depend on.
    return TRUE;
  }
  if (message != WM_NOTIFY) return FALSE;
  int index = static_cast<int>(GetWindowLongPtrA(page, DWLP_USER));
  LRESULT answer = 0;
  switch (reinterpret_cast<const NMHDR*>(lparam)->code) {
    case PSN_SETACTIVE:
      events.push_back(std::to_string(index) + ":setactive");
      break;
    case PSN_KILLACTIVE:
      events.push_back(std::to_string(index) + ":killactive");
      answer = behaviour[index].keep_on_kill ? TRUE : FALSE;
      break;
    case PSN_APPLY:
      events.push_back(std::to_string(index) + ":apply");
      answer = behaviour[index].apply_answer;
      break;
    case PSN_RESET:
      events.push_back(std::to_string(index) + ":reset");
      break;
    // PSN_QUERYCANCEL lands here, so it is neither recorded nor refused, and the expected lists
    // for Cancel do not show it.
    default:
      return FALSE;
  }
  SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
  return TRUE;
}

class PropertySheetTest : public ::testing::Test {
 protected:
  // Registers templates 110 to 112 and describes one page for each. Registration replaces an
  // earlier template with the same id, so repeating it before each test is harmless.
  void SetUp() override {
    const char* titles[] = {"General", "Tavisko Database", "Document"};
    for (int i = 0; i < 3; ++i) {
      DialogTemplate page;
      page.title = titles[i];
      page.style = WS_CHILD | WS_CAPTION;
      page.cx = 309;
      page.cy = 193;
      // The item id tells the pages apart: focus on 301 means page 1 is showing, 302 means page 2.
      page.items = {DialogItem::AutoCheckBox("Option", 300 + i, 10, 10, 100, 10)};
      RegisterDialogTemplate(TestModule(), 110 + i, page);
      pages_[i] = {};
      pages_[i].dwSize = sizeof(PROPSHEETPAGEA);
      pages_[i].hInstance = TestModule();
      pages_[i].pszTemplate = MAKEINTRESOURCEA(110 + i);
      pages_[i].pfnDlgProc = PageProc;
      pages_[i].lParam = i;
      behaviour[i] = {};
    }
    header_.dwSize = sizeof(header_);
    header_.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header_.hwndParent = owner_.hwnd();
    header_.pszCaption = "Tavisko! Advanced Settings";
    header_.nPages = 3;
    // Zero-based, so the sheet opens on "Tavisko Database", not on the first tab.
    header_.nStartPage = 1;
    header_.ppsp = pages_;
    events.clear();
  }

  TestWindow owner_;
  PROPSHEETPAGEA pages_[3];
  PROPSHEETHEADERA header_{};
};

TEST_F(PropertySheetTest, OpensOnStartPageAndAppliesCreatedPagesOnOk) {
  std::string rendering;
  // Starts as a non-null dummy, so the later comparison with nullptr can only pass if the hook ran
  // and GetDlgItem found no Apply button.
  HWND apply = reinterpret_cast<HWND>(intptr_t{1});
  ScopedModalHook hook([&](HWND sheet) {
    rendering = dlgtest::Render(sheet);
    apply = GetDlgItem(sheet, ID_APPLY_NOW);
    EXPECT_FALSE(IsWindowEnabled(owner_.hwnd()));
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 301);  // the page's first item
    EXPECT_EQ(GetParent(page), sheet);
    // Posted, not sent, so the click is handled from the message queue after this lambda has
    // finished with the sheet.
    PostMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(PropertySheetA(&header_), 1);
  EXPECT_EQ(rendering, "Dialog \"Tavisko! Advanced Settings\"\nTabs: General | [Tavisko Database] | Document\n");
  EXPECT_EQ(apply, nullptr);  // PSH_NOAPPLYNOW
  // Pages never shown are never created, so they get no PSN_APPLY.
  EXPECT_EQ(events, (std::vector<std::string>{"1:init", "1:setactive", "1:killactive", "1:apply"}));
  EXPECT_TRUE(IsWindowEnabled(owner_.hwnd()));
}

// The tab row is painted with the current tab standing above the others; a click on a
// tab chooses its page, and the picture follows.
TEST_F(PropertySheetTest, TabsShowTheCurrentPageAndAClickChoosesOne) {
  ScopedModalHook hook([&](HWND sheet) {
    // Left 7, top 7, bottom 21 gives a row 14 units high. MapDialogRect turns the values into
    // pixels in place, and the coordinates below are all pixels.
    RECT row{7, 7, 7, 21};  // the sheet's margin and tab height, in dialog units
    MapDialogRect(sheet, &row);
    // The span of the raised top line of the current tab, which stands 2 pixels higher.
    auto current_tab = [&] {
      WindowPicture picture;
      EXPECT_TRUE(PaintWindow(sheet, &picture));
      const COLORREF lit = GetSysColor(COLOR_BTNHIGHLIGHT);
      // This works out as row.top - 1, one pixel above the row, where only the raised tab reaches.
      const int y = row.top - 2 + 1;  // below the outer edge line, the inner lit one
      // Both stay -1 if no lit pixel is found; otherwise `right` is one past the last lit pixel.
      int left = -1, right = -1;
      for (int x = 0; x < picture.width; ++x) {
        if (picture.ColorAt(x, y) != lit) continue;
        if (left < 0) left = x;
        right = x + 1;
      }
      return std::pair<int, int>{left, right};
    };
    const auto [second_left, second_right] = current_tab();
    EXPECT_GT(second_left, row.left + 10) << "the second tab is current, right of the first";
    EXPECT_GT(second_right, second_left + 10);
    // 4 pixels in and 6 down from the row's corner lies inside the first tab.
    SendMessageA(sheet, WM_LBUTTONDOWN, 0, MAKELPARAM(row.left + 4, row.top + 6));
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(PropSheet_GetCurrentPageHwnd(sheet)), 0), 0);
    const auto [first_left, first_right] = current_tab();
    EXPECT_LE(first_left, row.left) << "now the first tab stands out";
    // The first tab must end about where the second one began; 2 pixels are allowed for overlap of
    // the raised edge.
    EXPECT_LE(first_right, second_left + 2);
    SendMessageA(sheet, WM_LBUTTONDOWN, 0, MAKELPARAM(row.left + 4, row.bottom + 30));
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(PropSheet_GetCurrentPageHwnd(sheet)), 0), 0)
        << "a click below the tabs chooses none";
    PostMessageA(GetDlgItem(sheet, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(PropertySheetA(&header_), 0);
}

TEST_F(PropertySheetTest, KillActiveCanKeepThePageAndApplyCanRefuse) {
  behaviour[1].keep_on_kill = true;
  ScopedModalHook hook([&](HWND sheet) {
    // With a null page handle the index alone picks the page. The veto makes the call return
    // FALSE, and page 2 is not even created, as the event list shows.
    EXPECT_FALSE(PropSheet_SetCurSel(sheet, nullptr, 2));
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(PropSheet_GetCurrentPageHwnd(sheet)), 0), 1);
    behaviour[1].keep_on_kill = false;
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 2));
    EXPECT_TRUE(PropSheet_SetCurSel(sheet, nullptr, 1));  // created once, shown again
    // Page 2 refuses its data: it becomes current and the sheet stays open.
    behaviour[2].apply_answer = PSNRET_INVALID;
    // Sent, not posted, so the refusal is complete before the next lines look at the sheet.
    SendMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(IsWindow(sheet));
    EXPECT_EQ(SendMessageA(sheet, PSM_HWNDTOINDEX, reinterpret_cast<WPARAM>(PropSheet_GetCurrentPageHwnd(sheet)), 0), 2);
    behaviour[2].apply_answer = PSNRET_NOERROR;
    SendMessageA(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(PropertySheetA(&header_), 1);
  // Page 0 is never shown and so never appears. Page 2 has its "init" once although it is shown
  // twice, and the second OK applies page 1 again even though it accepted the first time.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "1:init", "1:setactive",
                        "1:killactive",                                // kept
                        "1:killactive", "2:init", "2:setactive",       // to page 2
                        "2:killactive", "1:setactive",                 // back to page 1
                        "1:killactive", "1:apply", "2:apply",          // OK refused by page 2
                        "1:killactive", "2:setactive",                 // which becomes current
                        "2:killactive", "1:apply", "2:apply"}));       // OK again
}

TEST_F(PropertySheetTest, CancelResetsCreatedPagesAndWritesNothing) {
  header_.dwFlags = PSH_PROPSHEETPAGE;  // with Apply this time
  header_.nStartPage = 7;               // out of range: the first page
  bool apply_enabled_at_start = true, apply_enabled_after_change = false;
  ScopedModalHook hook([&](HWND sheet) {
    HWND apply = GetDlgItem(sheet, ID_APPLY_NOW);
    apply_enabled_at_start = IsWindowEnabled(apply);
    PropSheet_Changed(sheet, PropSheet_GetCurrentPageHwnd(sheet));
    apply_enabled_after_change = IsWindowEnabled(apply);
    // Escape goes to the focused control inside the page, so this also checks that the sheet's
    // message loop turns it into Cancel.
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(PropertySheetA(&header_), 0);
  EXPECT_FALSE(apply_enabled_at_start);
  EXPECT_TRUE(apply_enabled_after_change);
  // Cancel sends no PSN_KILLACTIVE, and no "apply" entry may appear even though the page was
  // marked as changed.
  EXPECT_EQ(events, (std::vector<std::string>{"0:init", "0:setactive", "0:reset"}));
}

TEST_F(PropertySheetTest, PageHandlesAndErrors) {
  HPROPSHEETPAGE handles[2] = {CreatePropertySheetPageA(&pages_[0]), CreatePropertySheetPageA(&pages_[2])};
  // Without PSH_PROPSHEETPAGE the header's union is read as `phpage`, an array of handles, instead
  // of `ppsp`.
  header_.dwFlags = PSH_NOAPPLYNOW;
  header_.nPages = 2;
  header_.phpage = handles;
  // Index 1 counts within `handles`, whose second entry was made from pages_[2]; hence the
  // expected focus on item 302.
  header_.nStartPage = 1;
  int page_of_focus = -1;
  ScopedModalHook hook([&](HWND sheet) {
    page_of_focus = GetDlgCtrlID(GetFocus());
    PostMessageA(GetDlgItem(sheet, IDCANCEL), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(PropertySheetA(&header_), 0);
  EXPECT_EQ(page_of_focus, 302);
  // The sheet destroyed the pages it was given.
  EXPECT_FALSE(DestroyPropertySheetPage(handles[0]));

  // No template 999 is registered. nStartPage is still 1, so this is the page to be shown first,
  // and its failure makes the whole call return -1.
  pages_[1].pszTemplate = MAKEINTRESOURCEA(999);
  header_.dwFlags = PSH_PROPSHEETPAGE;
  header_.nPages = 3;
  header_.ppsp = pages_;
  EXPECT_EQ(PropertySheetA(&header_), -1);
  EXPECT_EQ(PropertySheetA(nullptr), -1);
}

}  // namespace
