// The folder chooser as the features use it, on real folders, answered by a user.
#include "extension/pagetools/choose_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/folder_chooser.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/window.h"
#include "testing/test_home.h"

namespace {

using dlgtest::ScopedModalHook;

// Gives each test a real tree with Saves/Pages and one plain file, plus a window that can own the
// chooser.
class ChooseFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ + "/Saves/Pages");
    // Something that exists but is not a folder, for the choice that must be refused.
    std::ofstream(root_ + "/MyTKDB.xml") << "<db/>";
  }

  TestFolder test_folder_{"tavisko-choose-folder"};
  // Members are initialised in declaration order, so test_folder_ has to stay above this one.
  const std::string root_ = test_folder_.path();
  dlgtest::TestWindow owner_;
};

// How the chooser stood when it opened.
struct Opened {
  HWND owner = nullptr;
  std::string title;
  std::string selected;
};

// Reads the live dialog's controls, so it must be called from a hook while the chooser is still
// open.
Opened Look(HWND chooser) {
  return {GetWindow(chooser, GW_OWNER), dlgtest::Text(GetDlgItem(chooser, kFolderChooserTitleId)),
          dlgtest::Text(GetDlgItem(chooser, kFolderChooserFolderId))};
}

TEST_F(ChooseFolderTest, StartsAtTheFolderAndReturnsTheChoice) {
  std::string folder = root_ + "/Saves";
  Opened opened;
  // Installed before ChooseFolder, because that call blocks until the chooser closes; the hook
  // plays the user in the meantime.
  ScopedModalHook hook([&](HWND chooser) {
    // Recorded before any choice is tried, so that it shows the starting state.
    opened = Look(chooser);
    // Neither a missing folder nor a file is taken; the chooser stays open for them.
    EXPECT_FALSE(ChooseInFolderDialog(chooser, root_ + "/Missing"));
    EXPECT_FALSE(ChooseInFolderDialog(chooser, root_ + "/MyTKDB.xml"));
    // Given with a trailing slash, while the result expected below has none.
    EXPECT_TRUE(ChooseInFolderDialog(chooser, root_ + "/Saves/Pages/"));
  });
  ASSERT_TRUE(ChooseFolder(owner_.hwnd(), folder, "Browse For Content Save Location"));
  EXPECT_EQ(folder, root_ + "/Saves/Pages");
  EXPECT_EQ(opened.owner, owner_.hwnd());
  EXPECT_EQ(opened.title, "Browse For Content Save Location");
  EXPECT_EQ(opened.selected, root_ + "/Saves");
}

TEST_F(ChooseFolderTest, CancelLeavesTheFolderAsItWas) {
  struct Case {
    const char* name;
    std::string start;
    std::string selected;  // what the chooser shows at first
  };
  const Case cases[] = {
      {"an existing folder", root_, root_},
      {"a missing folder starts empty", root_ + "/Missing", ""},
      {"no folder", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string folder = c.start;
    Opened opened;
    // Made anew for each case, so that it captures that pass's own record and is gone before the
    // next.
    ScopedModalHook hook([&](HWND chooser) {
      opened = Look(chooser);
      // Posted, so the click is handled by the chooser's message loop after the hook has returned.
      PostMessageA(GetDlgItem(chooser, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_FALSE(ChooseFolder(owner_.hwnd(), folder, "Database Location"));
    // Holds for the missing folder too: the chooser showed an empty selection, yet the caller's
    // string keeps the path it came with.
    EXPECT_EQ(folder, c.start);
    EXPECT_EQ(opened.selected, c.selected);
  }
}

TEST_F(ChooseFolderTest, WithoutAnOwnerTheActiveWindowOwnsIt) {
  // The active window is kept per thread, so this works because ChooseFolder is called on the same
  // thread.
  SetActiveWindow(owner_.hwnd());
  std::string folder = root_;
  HWND owner = nullptr;
  ScopedModalHook hook([&](HWND chooser) {
    owner = GetWindow(chooser, GW_OWNER);
    EXPECT_TRUE(ChooseInFolderDialog(chooser, root_ + "/Saves"));
  });
  ASSERT_TRUE(ChooseFolder(nullptr, folder, "Database Location"));
  EXPECT_EQ(owner, owner_.hwnd());
  EXPECT_EQ(folder, root_ + "/Saves");
}

}  // namespace
