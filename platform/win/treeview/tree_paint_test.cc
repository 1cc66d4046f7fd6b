// The tree view as it paints itself: selection, buttons, icons and lines.
#include <gtest/gtest.h>

#include "platform/win/shell/system_info.h"
#include "platform/win/shell/window_picture.h"
#include "platform/win/toolbar/image_list.h"
#include "platform/win/treeview/tree_view.h"
#include "testing/picture_probes.h"
#include "testing/test_window.h"

namespace {

using picture_probes::CountColor;
using picture_probes::SolidBitmap;

// These match the strip's pixels below: 0xC8 is 200 and 0xA0 is 160. RGB() puts red in the low
// byte, while the bitmap's pixels have blue there, so the hex forms differ.
constexpr COLORREF kBlue = RGB(0, 0, 200);
constexpr COLORREF kGreen = RGB(0, 160, 0);

// Each test gets a tree filling its parent, with two closed top-level items that have one child
// each. Tests change it through messages, then paint the parent and count pixels inside item
// rectangles.
class TreePaintTest : public picture_probes::SystemFontsTest {
 protected:
  void SetUp() override {
    SystemFontsTest::SetUp();
    RegisterTreeViewClass();
    parent_ = CreatePlainWindow("", WS_OVERLAPPED, {0, 0, 200, 120});
    tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_HASBUTTONS |
                            TVS_LINESATROOT, 0, 0, 200, 120, parent_, nullptr, nullptr, nullptr);
    // Image 0 blue, image 1 green: the selected item shows its selected image.
    images_ = ImageList_Create(16, 16, ILC_COLOR32, 2, 1);
    // The whole strip starts blue; the loop below recolours its right half.
    HBITMAP strip = SolidBitmap(32, 16, 0xFF0000C8);
    uint32_t* bits = nullptr;
    BITMAP shape;
    GetObjectA(strip, sizeof(shape), &shape);
    bits = static_cast<uint32_t*>(shape.bmBits);
    // Each row is 32 pixels long, so the second image starts 16 pixels in. All 16 rows are treated
    // alike, so it doesn't matter whether the bitmap is stored top-down or bottom-up.
    for (int y = 0; y < 16; ++y) std::fill_n(bits + y * 32 + 16, 16, 0xFF00A000);
    ImageList_Add(images_, strip, nullptr);
    // The image list keeps its own copy of the pixels, so the strip can go.
    DeleteObject(strip);
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
    folder_ = Insert(nullptr, "Tavisko");
    note_ = Insert(folder_, "Web Forms");
    other_ = Insert(nullptr, "Notes");
    // This child is there to give other_ a button; no test opens it.
    Insert(other_, "Hidden inside");
  }
  void TearDown() override {
    // Destroying the parent takes the tree with it, so the window using the images is gone before
    // the list is destroyed.
    DestroyWindow(parent_);
    ImageList_Destroy(images_);
    SystemFontsTest::TearDown();
  }

  HTREEITEM Insert(HTREEITEM parent, const char* text) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text);
    insert.item.iImage = 0;
    insert.item.iSelectedImage = 1;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }
  // Ask only for items on show: for others the call fails and the rectangle still holds the
  // handle's bytes. The coordinates are the tree's own, and serve for the parent's picture because
  // the tree sits at 0,0.
  RECT Row(HTREEITEM item, bool text_only) {
    RECT rect{};
    TreeView_GetItemRect(tree_, item, &rect, text_only);
    return rect;
  }
  WindowPicture Picture() {
    WindowPicture picture;
    EXPECT_TRUE(PaintWindow(parent_, &picture));
    return picture;
  }

  HWND parent_ = nullptr;
  HWND tree_ = nullptr;
  HIMAGELIST images_ = nullptr;
  HTREEITEM folder_ = nullptr, note_ = nullptr, other_ = nullptr;
};

TEST_F(TreePaintTest, SelectedItemHasTheSelectionColourAndItsSelectedImage) {
  // note_ has no row until its parent is open.
  SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder_));
  SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(note_));
  const WindowPicture picture = Picture();
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const RECT selected = Row(note_, TRUE), plain = Row(other_, TRUE);
  EXPECT_GT(CountColor(picture, selected, highlight), 30);
  EXPECT_EQ(CountColor(picture, plain, highlight), 0);
  EXPECT_GT(CountColor(picture, selected, GetSysColor(COLOR_HIGHLIGHTTEXT), 60), 5) << "its label";
  const RECT selected_icon{selected.left - 16, selected.top, selected.left, selected.bottom};
  const RECT plain_icon{plain.left - 16, plain.top, plain.left, plain.bottom};
  // 256 is 16 x 16: the icon is as high as the row, so it must fill the whole rectangle with its
  // colour.
  EXPECT_EQ(CountColor(picture, selected_icon, kGreen), 256);
  EXPECT_EQ(CountColor(picture, plain_icon, kBlue), 256);
}

TEST_F(TreePaintTest, ButtonsShowWhetherAnItemIsOpenAndLinesJoinTheRows) {
  SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder_));
  const WindowPicture picture = Picture();
  const COLORREF mark = GetSysColor(COLOR_WINDOWTEXT);
  // The button column is left of the icon: minus (5 pixels) when open, plus (9) when closed.
  auto button = [](RECT label) { return RECT{label.left - 16 - 19, label.top, label.left - 16, label.bottom}; };
  // The label starts at 19 + 16 = 35, so the column runs from 0 to 19. The box is centred on 9 and
  // its minus covers pixels 7 to 11.
  EXPECT_EQ(CountColor(picture, button(Row(folder_, TRUE)), mark), 5);
  EXPECT_EQ(CountColor(picture, button(Row(other_, TRUE)), mark), 5 + 5 - 1) << "a plus: the bar crosses the minus";
  EXPECT_EQ(CountColor(picture, button(Row(note_, TRUE)), mark), 0) << "no children, no button";
  // One level down the column runs from 19 to 38. As a last child, note_ has 5 dots down to the
  // row's middle and 5 across to the icon, sharing one: 9 in all.
  EXPECT_GT(CountColor(picture, button(Row(note_, TRUE)), GetSysColor(COLOR_BTNSHADOW)), 3) << "the dotted line";
}

}  // namespace
