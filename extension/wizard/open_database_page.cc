/*
 * Runs one modal page and turns the way it ended into the caller's path. The page object keeps the
 * last accepted path and whether a new database was asked for. Open and "Create New Database" both
 * end the dialog with IDOK, so after Show it is create() that tells them apart. The caller's
 * strings are written only once Show has returned kNext.
 */
#include "extension/wizard/open_database_page.h"

#include <vector>

#include "extension/dbclient/database_path.h"
#include "extension/resources/wizard_pages.h"
#include "extension/wizard/create_new_database.h"
#include "extension/wizard/wizard_page.h"
#include "platform/base/file.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/file_dialog.h"
#include "platform/win/window.h"

namespace {

constexpr size_t kMaxFieldChars = 4096;
constexpr char kEmptyLocation[] = "The location field is empty, please enter or browse for a database location.";

class OpenPage : public WizardPage {
 public:
  explicit OpenPage(std::string path) : WizardPage(kOpenDatabasePageId), path_(std::move(path)) {}
  const std::string& path() const { return path_; }
  bool create() const { return create_; }

 private:
  bool OnOpen(HWND page) override {
    create_ = false;
    SetDlgItemTextA(page, kDatabasePathId, path_.c_str());
    FocusCreate(page);
    return false;
  }

  // Enter with no button focused presses Open, never a Next the page has not.
  bool OnNext(HWND page) override { return Accept(page); }

  bool OnCommand(HWND page, int id, int) override {
    switch (id) {
      case kChangeFolderId:
        Browse(page);
        FocusCreate(page);
        return true;
      // The base class closes the page itself only for IDOK, Cancel and Back, so this button has
      // to end the dialog. IDOK makes Show report kNext.
      case kOpenButtonId:
        if (Accept(page)) EndDialog(page, IDOK);
        return true;
      // The field is not read here: path_ still holds the path the page was built with, and that
      // is what the wizard starts from.
      case kCreateNewDatabaseId:
        create_ = true;
        EndDialog(page, IDOK);
        return true;
      default:
        return false;
    }
  }

  // Open: the field's path, when it names a file that can be read.
  bool Accept(HWND page) {
    const std::string typed = PageFieldText(page, kDatabasePathId, kMaxFieldChars);
    const DatabaseLocation location = SplitDatabasePath(typed);
    if (location.file_name.empty() || location.directory.empty()) {
      RefuseEntry(page, kEmptyLocation);
      return false;
    }
    if (!CanReadFile(JoinDatabasePath(location.directory, location.file_name))) {
      RefuseEntry(page, "The database does not exist.");
      return false;
    }
    // Stored only after both checks, so a refused entry leaves path_ as it was.
    path_ = typed;
    return true;
  }

  static void Browse(HWND page) {
    const std::string folder =
        SplitDatabasePath(PageFieldText(page, kDatabasePathId, kMaxFieldChars)).directory;
    // The dialog reads its suggested name from this buffer and writes the choice back into it.
    // copy() adds no terminator; the zero fill supplies it.
    std::vector<char> file(kMaxFieldChars + 1, '\0');
    const std::string initial = "MyTKDB.xml";
    initial.copy(file.data(), initial.size());
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = GetActiveWindow();
    // Pairs of shown text and pattern, each ended by a null. The literal's own terminator is the
    // second null that closes the list.
    ofn.lpstrFilter = "*.xml\0*.xml\0";
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrDefExt = "xml";
    // Only the folder must exist, so a file that is not there can be chosen; Accept checks the
    // file when Open is pressed.
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&ofn)) SetDlgItemTextA(page, kDatabasePathId, file.data());
  }

  static void FocusCreate(HWND page) { SetFocus(GetDlgItem(page, kCreateNewDatabaseId)); }

  std::string path_;
  bool create_ = false;
};

}  // namespace

bool OpenDatabasePage(LoginState& state, HINSTANCE module, std::string& file_name, std::string& directory) {
  OpenPage page(JoinDatabasePath(directory, file_name));
  if (page.Show(module) != PageEnd::kNext) return false;
  // Written back before the wizard runs, so a wizard that is cancelled leaves the caller with the
  // page's path.
  const DatabaseLocation chosen = SplitDatabasePath(page.path());
  file_name = chosen.file_name;
  directory = chosen.directory;
  if (!page.create()) return true;
  return CreateNewDatabase(state, module, file_name, directory);
}
