// The folder chooser and the open-file dialog on real folders and files.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/file_dialog.h"
#include "platform/win/dialogs/folder_chooser.h"
#include "platform/win/dialogs/test_support.h"
#include "platform/win/window.h"
#include "testing/test_home.h"

namespace {

using dlgtest::ScopedModalHook;
using dlgtest::TestWindow;

// The fixture gives each test a real folder holding a subfolder "Saves" and a file "MyTKDB.xml",
// plus a window to own the dialogs. The declaration order matters: root_ is initialised from
// test_folder_, and members are destroyed in reverse order.
class ChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(root_ + "/Saves");
    std::ofstream(root_ + "/MyTKDB.xml") << "<db/>";
  }

  TestFolder test_folder_{"tavisko-dialogs"};
  const std::string root_ = test_folder_.path();
  TestWindow owner_;
};

// What the chooser's callback saw, and what it answers.
struct CallbackLog {
  // Sent back as the starting folder; a path that does not exist leaves the selection empty.
  std::string start;  // selected at BFFM_INITIALIZED
  // Nonzero keeps the chooser open after a failed validation, 0 ends it without a result.
  int validate_answer = 1;
  std::vector<std::string> events;
};

// `data` is the lParam of the BROWSEINFOA, here the CallbackLog of the running test, so that log
// must outlive the SHBrowseForFolderA call.
int CALLBACK BrowseCallback(HWND hwnd, UINT message, LPARAM lparam, LPARAM data) {
  auto* log = reinterpret_cast<CallbackLog*>(data);
  if (message == BFFM_INITIALIZED) {
    log->events.push_back("initialized");
    // TRUE says that the last argument is a path string; FALSE would announce an item id list.
    SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(log->start.c_str()));
  } else if (message == BFFM_SELCHANGED) {
    char path[MAX_PATH];
    SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(lparam), path);
    log->events.push_back(std::string("selchanged ") + path);
  } else if (message == BFFM_VALIDATEFAILEDA) {
    log->events.push_back(std::string("validatefailed ") + reinterpret_cast<const char*>(lparam));
    return log->validate_answer;
  }
  return 0;
}

// One modal run covers three attempts. A refused folder leaves the chooser open, so the hook can
// try a missing path, then a plain file, and end the dialog with a folder that exists.
TEST_F(ChooserTest, FolderValidationFailsAndStaysOpenThenSucceeds) {
  CallbackLog log;
  log.start = root_;
  // pszDisplayName carries no length; the API expects room for MAX_PATH characters.
  char name[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = owner_.hwnd();
  info.pszDisplayName = name;
  info.lpszTitle = "Browse For Content Save Location";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&log);
  std::string title, shown;
  // The hook has to be in place before SHBrowseForFolderA, because that call returns only when the
  // dialog has ended.
  ScopedModalHook hook([&](HWND chooser) {
    title = dlgtest::Text(GetDlgItem(chooser, kFolderChooserTitleId));
    shown = dlgtest::Text(GetDlgItem(chooser, kFolderChooserFolderId));
    EXPECT_FALSE(ChooseInFolderDialog(chooser, root_ + "/Missing"));
    EXPECT_TRUE(IsWindow(chooser));
    EXPECT_FALSE(ChooseInFolderDialog(chooser, root_ + "/MyTKDB.xml"));  // a file, not a folder
    // The trailing slash is dropped on the way: the path, the display name and the logged event
    // all have "Saves" without it.
    EXPECT_TRUE(ChooseInFolderDialog(chooser, root_ + "/Saves/"));
  });
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderA(&info);
  ASSERT_NE(chosen, nullptr);
  char path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListA(chosen, path));
  // The returned id list belongs to the caller, who frees it once the path has been read from it.
  CoTaskMemFree(chosen);
  EXPECT_EQ(std::string(path), root_ + "/Saves");
  EXPECT_STREQ(name, "Saves");
  EXPECT_EQ(title, "Browse For Content Save Location");
  EXPECT_EQ(shown, root_);
  // The first "selchanged" comes from the start folder set at initialisation. The two refused
  // attempts report only "validatefailed", so the selection does not move until "Saves" is
  // accepted.
  EXPECT_EQ(log.events, (std::vector<std::string>{"initialized", "selchanged " + root_,
                                                  "validatefailed " + root_ + "/Missing",
                                                  "validatefailed " + root_ + "/MyTKDB.xml",
                                                  "selchanged " + root_ + "/Saves"}));
}

TEST_F(ChooserTest, FolderChooserCancelAndDismissingValidation) {
  CallbackLog log;
  log.start = "/no/such/folder";  // ignored: the selection stays empty
  BROWSEINFOA info{};
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&log);
  // Starts as TRUE so that the check below also fails if the hook never ran.
  BOOL ok_enabled = TRUE;
  {
    ScopedModalHook hook([&](HWND chooser) {
      ok_enabled = IsWindowEnabled(GetDlgItem(chooser, IDOK));
      EXPECT_FALSE(ChooseInFolderDialog(chooser, root_ + "/Missing"));  // no BIF_VALIDATE: stays open
      // Posted rather than sent, so the click waits in the queue until the hook has returned to
      // the dialog's message loop.
      PostMessageA(GetDlgItem(chooser, IDCANCEL), BM_CLICK, 0, 0);
    });
    EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  }
  EXPECT_FALSE(ok_enabled);
  // No "selchanged", since the start folder was ignored, and no "validatefailed", since
  // BIF_VALIDATE is not set.
  EXPECT_EQ(log.events, (std::vector<std::string>{"initialized"}));

  // With validation answered 0 the chooser ends as if cancelled.
  info.ulFlags |= BIF_VALIDATE;
  log.validate_answer = 0;
  // The first hook has gone out of scope with its block, so just this one acts on the second run.
  // A relative name counts as a failed validation too.
  ScopedModalHook hook([&](HWND chooser) { EXPECT_FALSE(ChooseInFolderDialog(chooser, "relative/name")); });
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  EXPECT_FALSE(ChooseInFolderDialog(owner_.hwnd(), root_));  // not a chooser
}

// Adds a filled OPENFILENAMEA to the folder of the base fixture. The structure points into file_
// and root_, which live as long as the test.
class OpenFileTest : public ChooserTest {
 protected:
  void SetUp() override {
    ChooserTest::SetUp();
    // The buffer is both input and output: its text is the name first shown in the dialog, and the
    // chosen path replaces it.
    std::strcpy(file_, "MyTKDB.xml");
    ofn_.lStructSize = sizeof(ofn_);
    ofn_.hwndOwner = owner_.hwnd();
    // Pairs of label and pattern, each ended by a zero byte. The literal's own terminator adds the
    // second zero that ends the list.
    ofn_.lpstrFilter = "XML files\0*.xml\0All files\0*.*\0";
    // Filter indexes count from 1, so this selects "XML files".
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    ofn_.nMaxFile = sizeof(file_);
    ofn_.lpstrInitialDir = root_.c_str();
    ofn_.lpstrDefExt = "xml";
    ofn_.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  }
  char file_[MAX_PATH];
  OPENFILENAMEA ofn_{};
};

TEST_F(OpenFileTest, MissingPathsStayOpenAndDefaultExtensionIsAdded) {
  std::string initial, filters;
  std::vector<std::string> messages;
  ScopedModalHook hook([&](HWND dialog) {
    initial = dlgtest::Text(GetDlgItem(dialog, kFileDialogNameId));
    filters = dlgtest::Render(GetDlgItem(dialog, kFileDialogFilterId));
    HWND message = GetDlgItem(dialog, kFileDialogMessageId);
    // The folder itself is missing, which gives the path message; the bare "Other.xml" below is
    // looked for in an existing folder and gives the file message instead.
    EXPECT_FALSE(ChooseInFileDialog(dialog, root_ + "/Nowhere/MyTKDB.xml"));
    messages.push_back(dlgtest::Text(message));
    EXPECT_FALSE(ChooseInFileDialog(dialog, "Other.xml"));
    messages.push_back(dlgtest::Text(message));
    EXPECT_TRUE(ChooseInFileDialog(dialog, "MyTKDB"));  // + ".xml", in the initial folder
  });
  ASSERT_TRUE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(initial, "MyTKDB.xml");
  // The "*" marks the selected filter. Only the labels appear, not their patterns.
  EXPECT_EQ(filters, "[ComboBox id=1136 \"XML files\" v]\n  * \"XML files\"\n    \"All files\"\n");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], root_ + "/Nowhere/MyTKDB.xml\nPath does not exist.\nCheck the path and try again.");
  EXPECT_EQ(messages[1], "Other.xml\nFile not found.\nCheck the file name and try again.");
  std::string chosen = root_ + "/MyTKDB.xml";
  EXPECT_EQ(std::string(file_), chosen);
  // The name starts after the folder and one slash: with a root of 20 characters the offset is 21.
  EXPECT_EQ(ofn_.nFileOffset, root_.size() + 1);
  EXPECT_EQ(std::string(file_ + ofn_.nFileExtension), "xml");
  EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// Three ways to get FALSE, told apart by CommDlgExtendedError: cancelling leaves it at 0 and the
// buffer untouched, while the two failures each set a code of their own.
TEST_F(OpenFileTest, CancelSmallBufferAndBadStructure) {
  {
    ScopedModalHook hook([](HWND dialog) { PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file_, "MyTKDB.xml");
  }
  // Eight bytes cannot hold the full path, although file_ itself is larger.
  ofn_.nMaxFile = 8;
  {
    ScopedModalHook hook([&](HWND dialog) { ChooseInFileDialog(dialog, root_ + "/MyTKDB.xml"); });
    EXPECT_FALSE(GetOpenFileNameA(&ofn_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    // On this error the first two bytes of the buffer hold the size needed, low byte first: 0x23
    // and 0x01 mean 0x0123, or 291. The casts keep bytes from 0x80 up from being sign-extended.
    // The size includes the terminating zero, hence the + 1 below.
    WORD needed = static_cast<unsigned char>(file_[0]) | (static_cast<unsigned char>(file_[1]) << 8);
    EXPECT_EQ(needed, root_.size() + std::strlen("/MyTKDB.xml") + 1);
  }
  // Any size other than the expected one is to be refused before a dialog opens, so no hook is
  // installed here.
  ofn_.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
