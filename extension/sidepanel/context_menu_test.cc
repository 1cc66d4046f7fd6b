// The kind-to-menu table, and a context menu tracked for real with the user played
// through the modal handlers.
#include "extension/sidepanel/context_menu.h"

#include <gtest/gtest.h>

#include "extension/sidepanel/panel_dialog_test_support.h"
#include "platform/win/menus/menu.h"
#include "platform/win/menus/menu_template.h"

namespace {

// Covers each number from 0 to 18, so the kinds without a menu and both ends of the range are
// checked too. 0x80000004 differs from kind 4 only in its top bit and must still give no menu, so
// a mapping that masked the kind would fail here.
TEST(ContextMenuOfKindTest, EachKindOpensItsMenu) {
  const struct {
    uint32_t kind;
    std::optional<PanelMenu> menu;
  } cases[] = {
      {0, std::nullopt},
      {1, PanelMenu::kLoggedOut},
      {2, PanelMenu::kDatabase},
      {3, std::nullopt},
      {4, PanelMenu::kPersonalBranch},
      {5, std::nullopt},
      {6, std::nullopt},
      {7, std::nullopt},
      {8, std::nullopt},
      {9, std::nullopt},
      {10, std::nullopt},
      {11, PanelMenu::kWebFormEntry},
      {12, PanelMenu::kWebFormEntry},
      {13, PanelMenu::kWebFormValue},
      {14, std::nullopt},
      {15, PanelMenu::kPersonalFolder},
      {16, PanelMenu::kPersonalItem},
      {17, PanelMenu::kFolderNotes},
      {18, std::nullopt},
      {0x80000004u, std::nullopt},  // no kind, even with the low bits of one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ContextMenuOfKind(c.kind), c.menu) << c.kind;
  }
}

// Adds a child window of the fixture's owner_ to stand for the tree, so that a menu is tracked for
// a child and not for a top-level window.
class TrackContextMenuTest : public PanelDialogTest {
 protected:
  void SetUp() override {
    PanelDialogTest::SetUp();
    tree_ = CreateWindowExA(0, "Static", "tree", WS_CHILD | WS_VISIBLE, 0, 0, 250, 600, owner_, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(tree_, nullptr);
  }

  HWND tree_ = nullptr;
};

// The chosen item's command comes back; the menu stood where the mouse was, owned by
// the tree's window, and held its menu's items.
TEST_F(TrackContextMenuTest, ReturnsTheChosenCommand) {
  const struct {
    PanelMenu menu;
    const char* item;
    PanelCommand command;
  } cases[] = {
      {PanelMenu::kPersonalBranch, "New Item", PanelCommand::kNewItem},
      {PanelMenu::kPersonalFolder, "Delete Folder", PanelCommand::kDelete},
      {PanelMenu::kDatabase, "Rename Database", PanelCommand::kRenameDatabase},
      {PanelMenu::kFolderNotes, "Delete Notes", PanelCommand::kDeleteNotes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    // The handler fills these while TrackContextMenu is still waiting, and they are checked once
    // it has returned. If the handler never ran, left would stay 0 and not be 140.
    RECT seen{};
    HWND owner = nullptr;
    int items = 0;
    // Must be set before the call below, which does not return until the menu is closed.
    handlers_.WhenClass(kMenuWindowClass, [&](const Automation& a, HWND menu) {
      GetWindowRect(menu, &seen);
      owner = GetWindow(menu, GW_OWNER);
      // MN_GETHMENU asks the menu window for the menu it displays, so the items counted are those
      // on screen.
      items = GetMenuItemCount(reinterpret_cast<HMENU>(SendMessageA(menu, MN_GETHMENU, 0, 0)));
      a.PickMenuItem(menu, {c.item});
    });
    EXPECT_EQ(TrackContextMenu(Module(), c.menu, tree_, POINT{140, 230}), static_cast<UINT>(c.command));
    EXPECT_EQ(seen.left, 140);
    EXPECT_EQ(seen.top, 230);
    // The owner is owner_ although tree_ was passed: only a top-level window can own another, so
    // the system takes the child's top-level parent.
    EXPECT_EQ(owner, owner_);
    // Loaded again for comparison, since TrackContextMenu destroyed its own copy; the call above
    // has already made sure that the menu is registered.
    HMENU loaded = LoadMenuA(Module(), MAKEINTRESOURCEA(static_cast<int>(c.menu)));
    EXPECT_EQ(items, GetMenuItemCount(GetSubMenu(loaded, 0)));
    DestroyMenu(loaded);
  }
}

TEST_F(TrackContextMenuTest, ADismissedMenuChoosesNothing) {
  handlers_.WhenClass(kMenuWindowClass, [](const Automation& a, HWND menu) { a.DismissMenu(menu); });
  EXPECT_EQ(TrackContextMenu(Module(), PanelMenu::kPersonalItem, tree_, POINT{10, 10}), 0u);
}

}  // namespace
