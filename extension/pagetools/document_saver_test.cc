// The document saver in a real browser window, on a disk that fills up: a saved text
// file is replaced whole or not at all, whichever step of its writing fails.
#include "extension/pagetools/document_saver.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "platform/base/file.h"
#include "platform/web/browser/browser_test_support.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DocumentSaverTest : public BrowserTest {};

TEST_F(DocumentSaverTest, AFullDiskAtAnyStepLeavesTheOldFileOrTheWholeNewOne) {
  server_.Serve("/page.html", Page(Html("Page", "<p>Page text</p><iframe src=\"/frame.html\"></iframe>")));
  server_.Serve("/frame.html", Page(Html("Frame", "<p>Frame text</p>")));
  EventLog log;
  BrowserWindow& window = Open(&log);
  ASSERT_EQ(Navigate(window.browser.Get(), server_.Url("/page.html")), S_OK);
  ASSERT_TRUE(log.WaitFor(DISPID_DOCUMENTCOMPLETE, "/page.html", window.browser.Get()));
  const fs::path folder = fs::path(home_.path()) / "Saves";
  fs::create_directory(folder);
  WriteTextSetting(kDocSavePath, folder.string());
  const fs::path file = folder / "Page.txt";
  const std::string new_text = "Page\nLink:  " + server_.Url("/page.html") + "\nLength:  61 Characters\n\nPage text" +
                               kDocumentFooter +
                               "\n------------------------------ HTML Frame Seperation ------------------------------\n"
                               "Frame\nLink:  " + server_.Url("/frame.html") + "\nLength:  62 Characters\n\nFrame text" +
                               kDocumentFooter;

  int questions = 0;
  dlgtest::ScopedModalHook yes([&](HWND box) {
    ++questions;
    PostMessageA(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
  });
  DocumentSaver saver(window.browser.Get(), window.frame);
  int step = 1;
  for (;; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    std::ofstream(file, std::ios::trunc) << "old text";
    bool fired = false;
    ASSERT_TRUE(RunOnWindowThread(window.frame, [&] {
      FailFileStepForTesting(step);
      saver.RunDocumentCommand(static_cast<WPARAM>(DocumentCode::kSavePageAsText));
      fired = FileFaultFiredForTesting();
      FailFileStepForTesting(0);
    }));
    const std::string saved = FileText(file);
    // Flushing the folder comes after the rename: failing there, the new file is in place.
    EXPECT_TRUE(saved == "old text" || saved == new_text) << saved;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no temporary file left";
    if (!fired) {
      EXPECT_EQ(saved, new_text);
      break;
    }
  }
  EXPECT_GT(step, 3);  // the temporary file's create, write and flush at least
  EXPECT_EQ(questions, step);
  Close(window);  // before the event log goes
}

}  // namespace
