// The rebar and status bar controls of the frame and its explorer-bar area, driven by
// their messages.
#include <string>

#include <gtest/gtest.h>

#include "platform/web/browser/frame_panes.h"
#include "platform/web/browser/rebar.h"
#include "platform/web/browser/status_bar.h"
#include "platform/win/automation/automation.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/window.h"
#include "testing/picture_probes.h"
#include "testing/test_window.h"

namespace {

// Gives each test a fresh 400 by 300 parent with an empty rebar, 400 wide, inside it. Windows that
// the tests create are children of the parent or of the rebar, so destroying the parent in
// TearDown also removes those that are left.
class FrameControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both classes must be registered before a window of them can be created.
    RegisterRebarClass();
    RegisterStatusBarClass();
    parent_ = CreatePlainWindow("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {0, 0, 400, 300});
    rebar_ = CreateWindowExA(0, REBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 100, parent_, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(rebar_, nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }

  // The window starts without WS_VISIBLE and only 10 high, so being visible or lying in a 22 pixel
  // row later can only be the rebar's work.
  HWND Band(const char* title) {
    return CreateWindowExA(0, "Static", title, WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
  }
  // An index of -1 appends the band and 0 puts it in front. fMask names the fields that are filled
  // in, and cyMinChild asks for a row 22 pixels high.
  BOOL Insert(HWND child, UINT id, int at = -1) {
    REBARBANDINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_CHILD | RBBIM_ID | RBBIM_CHILDSIZE | RBBIM_TEXT;
    info.hwndChild = child;
    info.wID = id;
    info.cyMinChild = 22;
    // lpText is not const, so the title lives in a local array. That is long enough, because
    // SendMessageA returns only after the control has handled the message.
    char text[] = "band";
    info.lpText = text;
    return static_cast<BOOL>(SendMessageA(rebar_, RB_INSERTBANDA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&info)));
  }
  // Returns 0 when there is no band at the index; the tests give their bands ids other than 0, so
  // the two cases stay distinct.
  UINT IdAt(int index) {
    REBARBANDINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_ID;
    if (!SendMessageA(rebar_, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&info))) return 0;
    return info.wID;
  }
  LRESULT Count() { return SendMessageA(rebar_, RB_GETBANDCOUNT, 0, 0); }

  HWND parent_ = nullptr;
  HWND rebar_ = nullptr;
};

// Band 10 is appended and band 20 is then put in front of it, which gives the order 20, 10. Index
// 1 therefore means the window called first until band 20 is deleted.
TEST_F(FrameControlsTest, RebarTakesBandsShowsHidesAndDeletesThem) {
  HWND first = Band("first");
  HWND second = Band("second");
  ASSERT_TRUE(Insert(first, 10));
  ASSERT_TRUE(Insert(second, 20, 0));  // in front
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(IdAt(0), 20u);
  EXPECT_EQ(IdAt(1), 10u);
  EXPECT_EQ(SendMessageA(rebar_, RB_IDTOINDEX, 10, 0), 1);
  EXPECT_EQ(SendMessageA(rebar_, RB_IDTOINDEX, 99, 0), -1);
  // The band windows now belong to the rebar and are shown with it, one row each.
  EXPECT_EQ(GetParent(first), rebar_);
  EXPECT_TRUE(IsWindowVisible(first));
  RECT a{}, b{};
  GetWindowRect(second, &a);
  GetWindowRect(first, &b);
  // The second window has the upper row and the first the lower, so their tops differ by one row
  // height, the 22 given as cyMinChild.
  EXPECT_EQ(b.top - a.top, 22);

  ASSERT_TRUE(SendMessageA(rebar_, RB_SHOWBAND, 1, FALSE));
  EXPECT_FALSE(IsWindowVisible(first));
  ASSERT_TRUE(SendMessageA(rebar_, RB_SHOWBAND, 1, TRUE));
  EXPECT_TRUE(IsWindowVisible(first));

  // Index 0 is band 20; once it is gone, band 10 moves up from index 1 to index 0.
  ASSERT_TRUE(SendMessageA(rebar_, RB_DELETEBAND, 0, 0));
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(IdAt(0), 10u);
  EXPECT_TRUE(IsWindow(second));  // deleting a band leaves its window to its owner
  EXPECT_FALSE(IsWindowVisible(second));
  // The text form shows the band window's own text, not the title "band" that Insert passed.
  EXPECT_EQ(RenderWindow(rebar_), "Rebar: 1 band(s)\n  \"first\"\n");
}

// Each refusal must return FALSE and leave the rebar as it was, which the count of 0 at the end
// confirms.
TEST_F(FrameControlsTest, RebarRefusesWhatItCannotTake) {
  REBARBANDINFOA short_info{};
  // cbSize tells the control how much of the structure the caller filled in; a size 8 bytes short
  // is refused.
  short_info.cbSize = sizeof(short_info) - 8;
  EXPECT_FALSE(SendMessageA(rebar_, RB_INSERTBANDA, -1, reinterpret_cast<LPARAM>(&short_info)));
  EXPECT_FALSE(SendMessageA(rebar_, RB_INSERTBANDA, -1, 0));
  HWND gone = Band("gone");
  DestroyWindow(gone);
  // The handle is no longer a window, so there is nothing that the band could hold.
  EXPECT_FALSE(Insert(gone, 1));
  EXPECT_FALSE(SendMessageA(rebar_, RB_DELETEBAND, 0, 0));
  EXPECT_FALSE(SendMessageA(rebar_, RB_SHOWBAND, 3, TRUE));
  EXPECT_EQ(IdAt(0), 0u);
  EXPECT_EQ(Count(), 0);
}

TEST_F(FrameControlsTest, StatusBarKeepsItsText) {
  HWND status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 400, 20, parent_, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Opening page…")));
  // The low word holds the length and the high word the drawing style, hence the mask. The length
  // counts bytes: 12 for "Opening page" and 3 for the ellipsis make 15.
  LRESULT length = SendMessageA(status, SB_GETTEXTLENGTHA, 0, 0);
  EXPECT_EQ(length & 0xFFFF, static_cast<LRESULT>(std::string("Opening page…").size()));
  char text[64] = "";
  EXPECT_EQ(SendMessageA(status, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text)) & 0xFFFF, length & 0xFFFF);
  EXPECT_STREQ(text, "Opening page…");
  // The bar was never divided, so it has only part 0. Text for part 1 is refused, and the
  // rendering below still shows the first text.
  EXPECT_FALSE(SendMessageA(status, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("other part")));
  EXPECT_EQ(RenderWindow(status), "Status: Opening page…\n");
}

// A band's header shows its gripper and its title, left of the band's window, unless
// its style leaves them out.
TEST_F(FrameControlsTest, RebarPaintsEachBandsHeader) {
  struct Case {
    const char* name;
    UINT style;
    bool gripper;
    bool title;
  } cases[] = {
      {"both", 0, true, true},
      {"no gripper", RBBS_NOGRIPPER, false, true},
      {"no title", RBBS_HIDETITLE, true, false},
      {"neither", RBBS_NOGRIPPER | RBBS_HIDETITLE, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The window's own text is empty, so any title found in the picture was painted by the rebar
    // from lpText.
    HWND band = CreateWindowExA(0, "Static", "", WS_CHILD, 0, 0, 10, 10, parent_, nullptr, nullptr, nullptr);
    REBARBANDINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_TEXT | RBBIM_STYLE;
    info.fStyle = c.style;
    info.hwndChild = band;
    info.cyMinChild = 22;
    char text[] = "Tavisko";
    info.lpText = text;
    ASSERT_TRUE(SendMessageA(rebar_, RB_INSERTBANDA, 0, reinterpret_cast<LPARAM>(&info)));
    RECT at{};
    GetWindowRect(band, &at);
    // A RECT is two points in a row, so a count of 2 converts both corners from screen to rebar
    // coordinates in place.
    MapWindowPoints(nullptr, rebar_, reinterpret_cast<POINT*>(&at), 2);
    WindowPicture picture;
    ASSERT_TRUE(PaintWindow(rebar_, &picture));
    const COLORREF lit = GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(picture_probes::CountColor(picture, {0, 0, 8, 22}, lit) > 20, c.gripper) << "the gripper's ridges";
    // The title is looked for between the gripper and the band's window. With a gripper the search
    // starts at x = 8, so that its ridges are not taken for text; without ink the bounds are
    // empty, and right is not greater than left.
    const RECT title = picture_probes::InkBounds(picture, {c.gripper ? 8 : 0, 0, at.left, 22}, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(title.right > title.left, c.title) << "the title";
    EXPECT_EQ(at.left > 0, c.gripper || c.title) << "the band's window right of its header";
    // The band's window reaches the rebar's right edge whatever the header takes on the left.
    EXPECT_EQ(at.right, 400);
    // Deleting the band leaves its window alive, so the window is destroyed separately. The next
    // case then starts with an empty rebar.
    SendMessageA(rebar_, RB_DELETEBAND, 0, 0);
    DestroyWindow(band);
  }
}

// The text sits sunken in the bar's face; the grip shows only with SBARS_SIZEGRIP.
TEST_F(FrameControlsTest, StatusBarPaintsItsTextAndGrip) {
  for (DWORD grip : {DWORD{0}, SBARS_SIZEGRIP}) {
    SCOPED_TRACE(grip ? "with grip" : "without grip");
    HWND status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | grip, 0, 0, 400, 20, parent_,
                                  nullptr, nullptr, nullptr);
    SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Done"));
    WindowPicture done;
    ASSERT_TRUE(PaintWindow(status, &done));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The rectangle lies inside the sunken edge and ends at x = 380, left of the grip's corner, so
    // the ink found in it belongs to the text alone.
    const RECT text = picture_probes::InkBounds(done, {3, 4, 380, 19}, face, 60);
    EXPECT_GT(text.right - text.left, 10) << "the text";
    EXPECT_LT(text.right, 60);
    EXPECT_EQ(done.ColorAt(10, 2), GetSysColor(COLOR_BTNSHADOW)) << "the part's sunken edge";
    // The grip is sought in the 12 by 12 pixels at the lower right; more than 10 shadow-coloured
    // pixels there count as its ridges.
    const int corner = picture_probes::CountColor(done, {388, 8, 400, 20}, GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(corner > 10, grip != 0) << "the grip's ridges";
    SendMessageA(status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>("Opening page http://example.test/"));
    WindowPicture opening;
    ASSERT_TRUE(PaintWindow(status, &opening));
    // The longer text must end more than 50 pixels further right than "Done", which shows that the
    // second picture was painted from the new text.
    EXPECT_GT(picture_probes::InkBounds(opening, {3, 4, 380, 19}, face, 60).right, text.right + 50)
        << "the new text painted";
    DestroyWindow(status);
  }
}

// A bar placed in the area while it was hidden and empty-sized grows with the area
// when it is laid out, and follows every later size.
TEST_F(FrameControlsTest, TheExplorerBarFillsItsArea) {
  RegisterFramePaneClasses();
  HWND area = CreateWindowExA(0, kExplorerBarAreaClass, "", WS_CHILD, 0, 0, 0, 0, parent_, nullptr, nullptr, nullptr);
  ASSERT_NE(area, nullptr);
  HWND bar = CreateWindowExA(0, "Static", "bar", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, area, nullptr, nullptr, nullptr);
  // Each MoveWindow changes the area's size and so sends it WM_SIZE, which passes the size on to
  // the bar. The first size makes the bar grow from 0 by 0 to 200 by 484, the second makes it
  // shrink to 120 high. The area's offset of 40 does not matter, as only sizes are compared.
  for (SIZE size : {SIZE{200, 484}, SIZE{200, 120}}) {
    MoveWindow(area, 0, 40, size.cx, size.cy, TRUE);
    RECT client{};
    GetClientRect(bar, &client);
    EXPECT_EQ(client.right, size.cx);
    EXPECT_EQ(client.bottom, size.cy);
  }
}

}  // namespace
