// The standard controls as they paint themselves, probed in pictures of their parent.
#include <string>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/combo_box.h"
#include "platform/win/dialogs/edit.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/dialogs/sys_link.h"
#include "platform/win/dialogs/up_down.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/toolbar/image_list.h"
#include "testing/picture_probes.h"
#include "testing/test_window.h"

namespace {

using picture_probes::CountColor;
using picture_probes::InkBounds;
using picture_probes::Near;
using picture_probes::SamePixels;

// Controls on a plain 240 by 80 window, painted with the system's fonts.
class ControlPictureTest : public picture_probes::SystemFontsTest {
 protected:
  void SetUp() override {
    // The base class goes first here and last in TearDown, so the window lives entirely within its
    // setup.
    SystemFontsTest::SetUp();
    parent_ = CreatePlainWindow("", WS_OVERLAPPED, {0, 0, 240, 80});
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    // Also destroys any child controls a test has left behind.
    DestroyWindow(parent_);
    SystemFontsTest::TearDown();
  }

  // `at` is in the parent's client coordinates with right and bottom exclusive; they are turned
  // into the width and height that CreateWindowExA wants.
  HWND Add(const char* class_name, DWORD style, const char* text, RECT at) {
    return CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                           at.right - at.left, at.bottom - at.top, parent_, nullptr, nullptr, nullptr);
  }

  // Paints the parent afresh on every call, so tests can compare pictures taken before and after a
  // change. EXPECT is used because ASSERT cannot return from a function with a result.
  WindowPicture Picture() {
    WindowPicture picture;
    EXPECT_TRUE(PaintWindow(parent_, &picture));
    return picture;
  }

  HWND parent_ = nullptr;
};

// 80 by 24 pixels; its last pixel is (89, 33), which the tests probe as the lower right corner.
const RECT kButton{10, 10, 90, 34};

TEST_F(ControlPictureTest, PushButtonLooksPressedOnlyWhilePushed) {
  HWND button = Add(WC_BUTTONA, BS_PUSHBUTTON, "OK", kButton);
  const WindowPicture released = Picture();
  // BM_SETSTATE changes only the pushed look, so the button can be pictured pressed without a
  // click.
  SendMessageA(button, BM_SETSTATE, TRUE, 0);
  const WindowPicture pressed = Picture();
  SendMessageA(button, BM_SETSTATE, FALSE, 0);
  const WindowPicture again = Picture();

  EXPECT_EQ(released.ColorAt(10, 10), GetSysColor(COLOR_3DLIGHT)) << "raised: lit from above";
  EXPECT_EQ(released.ColorAt(89, 33), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(pressed.ColorAt(10, 10), GetSysColor(COLOR_3DDKSHADOW)) << "pushed: a dark frame";
  EXPECT_EQ(pressed.ColorAt(11, 11), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_FALSE(SamePixels(released, pressed, kButton));
  EXPECT_TRUE(SamePixels(released, again, kButton));
  // The label moves down and right by a pixel when pushed.
  const RECT ink_up = InkBounds(released, {14, 14, 86, 30}, GetSysColor(COLOR_BTNFACE));
  // The probe starts 4 pixels inside the button, so the frame does not count as ink and the bounds
  // are those of the label.
  const RECT ink_down = InkBounds(pressed, {14, 14, 86, 30}, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ink_down.left, ink_up.left + 1);
  EXPECT_EQ(ink_down.top, ink_up.top + 1);
}

TEST_F(ControlPictureTest, DefaultAndDisabledButtonsShowIt) {
  Add(WC_BUTTONA, BS_DEFPUSHBUTTON, "Login", kButton);
  HWND disabled = Add(WC_BUTTONA, BS_PUSHBUTTON, "Login", {100, 10, 180, 34});
  EnableWindow(disabled, FALSE);
  const WindowPicture picture = Picture();
  EXPECT_EQ(picture.ColorAt(10, 10), GetSysColor(COLOR_WINDOWFRAME)) << "the default button's frame";
  // The extra frame moves the raised edge in by one pixel: the light colour found at (10, 10) on a
  // plain button is at (11, 11) here.
  EXPECT_EQ(picture.ColorAt(11, 11), GetSysColor(COLOR_3DLIGHT));
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  EXPECT_GT(CountColor(picture, {14, 14, 86, 30}, text, 40), 0);
  // The same area as above, shifted by the 90 pixels between the two buttons, so both counts cover
  // the same part of the label.
  EXPECT_EQ(CountColor(picture, {104, 14, 176, 30}, text, 40), 0) << "no dark text on the disabled one";
  EXPECT_GT(CountColor(picture, {104, 14, 176, 30}, GetSysColor(COLOR_GRAYTEXT), 30), 0);
}

TEST_F(ControlPictureTest, CheckBoxesAndRadioButtonsShowTheirMark) {
  struct Case {
    const char* name;
    DWORD style;
    WPARAM check;
    bool marked;
  } cases[] = {
      {"check box", BS_AUTOCHECKBOX, BST_CHECKED, true},
      {"check box", BS_AUTOCHECKBOX, BST_UNCHECKED, false},
      {"radio button", BS_AUTORADIOBUTTON, BST_CHECKED, true},
      {"radio button", BS_AUTORADIOBUTTON, BST_UNCHECKED, false},
  };
  // The box is 13 pixels square at the left, centred on the control's height.
  const RECT box{12, 16, 21, 26};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.marked ? " checked" : " unchecked"));
    HWND button = Add(WC_BUTTONA, c.style, "Remember", {10, 10, 130, 31});
    SendMessageA(button, BM_SETCHECK, c.check, 0);
    const WindowPicture picture = Picture();
    // The control is 21 high, so the 13 pixel box starts at 10 + (21 - 13) / 2 = 14 and covers
    // {10, 14, 23, 27}. The probed area lies inside its frame, so dark pixels there can come only
    // from the mark.
    const int mark = CountColor(picture, box, GetSysColor(COLOR_WINDOWTEXT), 60);
    if (c.marked) {
      EXPECT_GE(mark, 6);
    } else {
      EXPECT_EQ(mark, 0);
      EXPECT_GT(CountColor(picture, box, GetSysColor(COLOR_WINDOW)), 20) << "an empty white box";
    }
    // The area begins to the right of the box, so ink reaching past 27 belongs to the label.
    EXPECT_GT(InkBounds(picture, {27, 10, 130, 31}, GetSysColor(COLOR_BTNFACE)).right, 27) << "the label";
    // Each case uses the same place, so the control has to go before the next one is added.
    DestroyWindow(button);
  }
}

TEST_F(ControlPictureTest, DisabledLabelIsGrey) {
  // The enabled round shows that the probe does find dark text; without it, the zero expected for
  // the disabled label would prove little.
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    HWND label = Add(WC_STATICA, SS_LEFT, "Database name:", {10, 10, 200, 30});
    EnableWindow(label, enabled);
    const WindowPicture picture = Picture();
    const RECT area{10, 10, 200, 30};
    const int dark = CountColor(picture, area, RGB(0, 0, 0), 40);
    const int grey = CountColor(picture, area, GetSysColor(COLOR_GRAYTEXT), 20);
    if (enabled) {
      EXPECT_GT(dark, 10);
    } else {
      EXPECT_EQ(dark, 0);
      EXPECT_GT(grey, 10);
    }
    DestroyWindow(label);
  }
}

// Gives each control a text too wide for its 60 pixels and checks that nothing is drawn outside
// it. The combo box is CBS_DROPDOWN because a drop-down list refuses a text that is not one of its
// lines.
TEST_F(ControlPictureTest, TextStaysInsideItsControl) {
  const char* long_text = "A label much longer than the control that shows it";
  struct Case {
    const char* class_name;
    DWORD style;
  } cases[] = {{WC_STATICA, SS_LEFT}, {WC_STATICA, SS_CENTER}, {WC_BUTTONA, BS_PUSHBUTTON},
               {WC_BUTTONA, BS_AUTOCHECKBOX}, {WC_EDITA, WS_BORDER}, {WC_COMBOBOXA, CBS_DROPDOWN}};
  const RECT at{60, 20, 120, 44};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.class_name) + " " + std::to_string(c.style));
    HWND control = Add(c.class_name, c.style, long_text, at);
    // Set again after creation because the combo box does not take its text from the creation
    // call, only from WM_SETTEXT.
    SetWindowTextA(control, long_text);
    const WindowPicture picture = Picture();
    // Searches the whole parent, not just the control, so that text running over any side is
    // found.
    const RECT ink = InkBounds(picture, {0, 0, 240, 80}, GetSysColor(COLOR_BTNFACE), 0);
    EXPECT_GE(ink.left, at.left);
    EXPECT_GE(ink.top, at.top);
    EXPECT_LE(ink.right, at.right);
    EXPECT_LE(ink.bottom, at.bottom);
    // Keeps a control that paints nothing from passing the four checks above.
    EXPECT_LT(ink.left, ink.right) << "something is drawn";
    DestroyWindow(control);
  }
}

TEST_F(ControlPictureTest, PasswordFieldShowsDotsNotItsText) {
  const RECT at{10, 10, 150, 32};
  // Creates, pictures and destroys one edit at a time, so each picture holds a single field at the
  // same place and they can be compared pixel by pixel.
  auto picture_of = [&](DWORD style, const char* text) {
    HWND edit = Add(WC_EDITA, WS_BORDER | style, text, at);
    WindowPicture picture = Picture();
    DestroyWindow(edit);
    return picture;
  };
  // "i" and "W" differ widely in shape and width, so equal pictures mean that neither shows
  // through.
  EXPECT_TRUE(SamePixels(picture_of(ES_PASSWORD, "iiii"), picture_of(ES_PASSWORD, "WWWW"), at));
  // The counter-check: without ES_PASSWORD the same two texts do look different.
  EXPECT_FALSE(SamePixels(picture_of(0, "iiii"), picture_of(0, "WWWW"), at));
  EXPECT_FALSE(SamePixels(picture_of(ES_PASSWORD, "iiii"), picture_of(ES_PASSWORD, "iii"), at))
      << "a dot for each character";
}

TEST_F(ControlPictureTest, EditsAndComboBoxesShowWhetherTheyTakeInput) {
  struct Case {
    const char* name;
    const char* class_name;
    DWORD style;
    bool enabled;
    int field;  // COLOR_* inside the field
  } cases[] = {
      {"edit", WC_EDITA, WS_BORDER, true, COLOR_WINDOW},
      {"read-only edit", WC_EDITA, WS_BORDER | ES_READONLY, true, COLOR_BTNFACE},
      {"disabled edit", WC_EDITA, WS_BORDER, false, COLOR_BTNFACE},
      {"combo box", WC_COMBOBOXA, CBS_DROPDOWNLIST, true, COLOR_WINDOW},
      {"disabled combo box", WC_COMBOBOXA, CBS_DROPDOWNLIST, false, COLOR_BTNFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is empty so that the probe at (14, 20), just inside the field's edge, meets only
    // background.
    HWND control = Add(c.class_name, c.style, "", {10, 10, 150, 32});
    EnableWindow(control, c.enabled);
    const WindowPicture picture = Picture();
    EXPECT_EQ(picture.ColorAt(14, 20), GetSysColor(c.field));
    // Comparing the pointers is enough, because the table stores this same constant. The area
    // probed below follows from the combo box's layout: the field ends 2 pixels inside 150, at
    // 148, and a button 17 wide starts at 131.
    if (c.class_name == WC_COMBOBOXA) {
      // The drop-down button's arrow, in the button text's colour unless disabled.
      const int arrow = CountColor(picture, {131, 12, 148, 30}, GetSysColor(COLOR_BTNTEXT));
      if (c.enabled) {
        EXPECT_GT(arrow, 3);
      } else {
        EXPECT_EQ(arrow, 0);
      }
    }
    DestroyWindow(control);
  }
}

TEST_F(ControlPictureTest, UpDownShowsAnArrowOnEachHalf) {
  struct Case {
    const char* name;
    DWORD style;
    // The control is 16 by 22 at (10, 10), so the vertical one splits at y = 10 + 11 = 21 and the
    // horizontal one at x = 10 + 8 = 18.
    RECT first, second;  // the two halves
    bool enabled;
  } cases[] = {
      {"vertical", 0, {10, 10, 26, 21}, {10, 21, 26, 32}, true},
      {"horizontal", UDS_HORZ, {10, 10, 18, 32}, {18, 10, 26, 32}, true},
      {"disabled", 0, {10, 10, 26, 21}, {10, 21, 26, 32}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND spin = Add(UPDOWN_CLASSA, c.style, "", {10, 10, 26, 32});
    EnableWindow(spin, c.enabled);
    const WindowPicture picture = Picture();
    const COLORREF arrow = GetSysColor(COLOR_BTNTEXT);
    const int first = CountColor(picture, c.first, arrow), second = CountColor(picture, c.second, arrow);
    if (c.enabled) {
      EXPECT_GE(first, 3);
      EXPECT_EQ(first, second) << "two arrows of one size";
    } else {
      // A disabled arrow has none of the normal text colour, but must still be visible in grey.
      EXPECT_EQ(first + second, 0);
      EXPECT_GT(CountColor(picture, c.first, GetSysColor(COLOR_GRAYTEXT)), 2);
    }
    DestroyWindow(spin);
  }
}

// Splits the control where "Visit " ends and checks both sides: no link colour before that point,
// link colour after it, and ordinary text colour before it.
TEST_F(ControlPictureTest, LinkTextIsInTheLinkColourOnlyWhereTheLinkIs) {
  HWND link = Add(WC_LINK, 0, "Visit <a href=\"http://www.orvane.example/\">our site</a>", {10, 10, 230, 30});
  const WindowPicture picture = Picture();
  const COLORREF hot = GetSysColor(COLOR_HOTLIGHT);
  // Measured rather than fixed, so the split follows the font in use. The trailing space is
  // included, which puts the boundary at the first letter of the link.
  const LONG plain_width = MeasureText(nullptr, "Visit ").cx;
  EXPECT_EQ(CountColor(picture, {10, 10, 10 + plain_width, 30}, hot, 30), 0);
  EXPECT_GT(CountColor(picture, {10 + plain_width, 10, 230, 30}, hot, 30), 10);
  EXPECT_GT(CountColor(picture, {10, 10, 10 + plain_width, 30}, GetSysColor(COLOR_WINDOWTEXT), 40), 5);
  DestroyWindow(link);
}

// A picture named "#N" shows resource N of the module that created it: a bitmap as
// it is, an icon blended over the control's background; the same name from another
// module shows nothing.
TEST_F(ControlPictureTest, PicturesNamedByIdShowTheirModulesResource) {
  // The same handle registers the resources and creates the controls; that match is what lets a
  // name find its picture.
  HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t{0x6100});
  constexpr char kSquare[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">
  <rect width="8" height="8" fill="#c80000"/></svg>)";
  constexpr char kFaint[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8" viewBox="0 0 8 8">
  <rect width="8" height="8" fill="#0000ff" fill-opacity="0.5"/></svg>)";
  ASSERT_TRUE(RegisterBitmapResourceSvg(module, 41, kSquare, 8, 8, 24, CLR_NONE));
  ASSERT_TRUE(RegisterIconResourceSvg(module, 42, kFaint, 8));
  // Unlike Add, this passes the creating module, which decides where "#N" is looked up.
  auto add = [&](DWORD style, const char* name, HINSTANCE from, int x) {
    return CreateWindowExA(0, WC_STATICA, name, WS_CHILD | WS_VISIBLE | style, x, 10, 20, 20, parent_, nullptr,
                           from, nullptr);
  };
  HWND bitmap = add(SS_BITMAP, "#41", module, 10);
  HWND icon = add(SS_ICON, "#42", module, 40);
  // The two that must stay empty: a valid number asked of another module, and a name whose digits
  // are followed by a letter.
  add(SS_BITMAP, "#41", nullptr, 70);
  add(SS_ICON, "#4x", module, 100);
  // The control holds the very bitmap that LoadBitmapA returns for that id, not a copy with
  // another handle.
  EXPECT_EQ(SendMessageA(bitmap, STM_GETIMAGE, IMAGE_BITMAP, 0),
            reinterpret_cast<LRESULT>(LoadBitmapA(module, MAKEINTRESOURCEA(41))));
  EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0);

  const WindowPicture picture = Picture();
  // The 8 by 8 bitmap is drawn unscaled in its 20 by 20 control, so exactly 64 pixels have its
  // colour.
  EXPECT_EQ(CountColor(picture, {10, 10, 30, 30}, RGB(200, 0, 0)), 64) << "the whole bitmap at the corner";
  // The last pixel of the icon's control, well outside the 8 by 8 icon, gives the bare background.
  const COLORREF ground = picture.ColorAt(59, 29);
  // Blue at half opacity is the average of blue and the background: a ground of (240, 240, 240)
  // gives (120, 120, 247).
  const COLORREF blended = RGB(GetRValue(ground) / 2, GetGValue(ground) / 2, (GetBValue(ground) + 255) / 2);
  EXPECT_EQ(CountColor(picture, {40, 10, 60, 30}, blended, 2), 64) << std::hex << picture.ColorAt(40, 10);
  EXPECT_EQ(CountColor(picture, {70, 10, 90, 30}, ground), 20 * 20) << "nothing from another module";
  EXPECT_EQ(CountColor(picture, {100, 10, 120, 30}, ground), 20 * 20) << "nothing for a name that is no id";
}

}  // namespace
