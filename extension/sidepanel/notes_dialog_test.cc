// NotesDialog on the real headless dialogs, with the user played through the modal
// handlers, and the conversions of its text.
#include "extension/sidepanel/notes_dialog.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/resources/side_panel_dialogs.h"
#include "extension/sidepanel/panel_dialog_test_support.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"

namespace {

using Lines = std::vector<std::string>;

// Each pass scans once, left to right: n blank lines in a row lose n / 2 of them, and
// a carriage return on its own stays.
TEST(NormalizeNotesTest, CollapsesLineEndsInThreePasses) {
  const struct {
    const char* typed;
    const char* stored;
  } cases[] = {
      {"", ""},
      {"one line", "one line"},
      {"a\r\nb", "a\nb"},
      {"a\nb", "a\nb"},
      {"a\n\rb", "a\nb"},
      {"a\r\n\r\nb", "a\nb"},           // one blank line goes
      {"a\r\n\r\n\r\nb", "a\n\nb"},     // of two, one stays
      {"a\r\n\r\n\r\n\r\nb", "a\n\nb"}, // of three, two stay
      {"a\n\n\nb", "a\n\nb"},
      {"a\r\n", "a\n"},
      {"\r\n\r\n", "\n"},
      {"a\rb", "a\rb"},
      {"a\n\r\nb", "a\nb"},  // first pass: "a\n\nb"
      {"a\r\n\rb", "a\nb"},  // second pass after the first: "a\n\rb" -> "a\nb"
      {"a\r\r\nb", "a\r\nb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.typed)));
    EXPECT_EQ(NormalizeNotes(c.typed), c.stored);
  }
}

TEST(NotesForEditingTest, EveryLineFeedBecomesCarriageReturnLineFeed) {
  const struct {
    const char* stored;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"one", "one"},
      {"a\nb", "a\r\nb"},
      {"a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"a\r\nb", "a\r\r\nb"},  // a stored carriage return is kept as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.stored)));
    EXPECT_EQ(NotesForEditing(c.stored), c.shown);
    // What the dialog shows comes back as it was stored when nothing was blank.
    if (std::string(c.stored).find("\n\n") == std::string::npos) {
      EXPECT_EQ(NormalizeNotes(NotesForEditing(c.stored)), c.stored);
    }
  }
}

class NotesDialogTest : public PanelDialogTest {
 protected:
  // The user at the next notes dialog: notes how it opened and what it shows, then
  // does `act` with the dialog and its text field.
  void AtDialog(std::function<void(const Automation&, HWND dialog, HWND text)> act) {
    handlers_.WhenTitled("Folder Notes", [this, act](const Automation& a, HWND dialog) {
      opened_ = Look(a, dialog);
      text_edit_ = a.FindControl(dialog, kNotesTextId);
      shown_ = a.Text(text_edit_);
      transcript_.Add("dialog");
      act(a, dialog, text_edit_);
    });
  }

  OpenedDialog opened_;
  HWND text_edit_ = nullptr;
  std::string shown_;
};

// The stored notes are shown with carriage returns, Enter makes a new line instead of
// closing, and what the user confirms comes back normalised.
TEST_F(NotesDialogTest, EditsTheNotesOverSeveralLines) {
  NotesDialog dialog("Account 1\nSort code 2");
  AtDialog([](const Automation& a, HWND dialog, HWND text) {
    // At the end of the text, Enter three times, then a line.
    const auto end = static_cast<WPARAM>(a.Text(text).size());
    SendMessageA(text, EM_SETSEL, end, static_cast<LPARAM>(end));
    for (int i = 0; i < 3; ++i) a.PressKey(text, VK_RETURN);
    a.Type(text, "Branch 3");
    a.Click(a.FindControl(dialog, IDOK));
  });
  EXPECT_TRUE(dialog.Show(Module(), owner_));
  EXPECT_EQ(shown_, "Account 1\r\nSort code 2");
  EXPECT_EQ(opened_.owner, owner_);
  EXPECT_TRUE(opened_.centred);
  EXPECT_EQ(opened_.focus, text_edit_);
  // Typed: "...2\r\n\r\n\r\nBranch 3"; two blank lines lose one.
  EXPECT_EQ(dialog.notes(), "Account 1\nSort code 2\n\nBranch 3");
  EXPECT_FALSE(dialog.cancelled());
}

// An empty text is refused and the dialog stays; text typed then is taken.
TEST_F(NotesDialogTest, EmptyNotesAreRefusedAndTheDialogStays) {
  NotesDialog dialog;
  bool stayed = false;
  AtDialog([&](const Automation& a, HWND dialog, HWND text) {
    a.Click(a.FindControl(dialog, IDOK));
    stayed = IsWindow(dialog) && a.IsVisible(dialog);
    a.Type(text, "Only line");
    a.Click(a.FindControl(dialog, IDOK));
  });
  AnswerMessage();
  EXPECT_TRUE(dialog.Show(Module(), owner_));
  EXPECT_EQ(shown_, "");
  EXPECT_EQ(transcript_.Lines(), (Lines{"dialog", MessageLine("information", "No details have been entered.")}));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(dialog.notes(), "Only line");
}

// At most 4096 characters are read, counted as characters, not bytes.
TEST_F(NotesDialogTest, ReadsAtMostTheLimitInCharacters) {
  std::string long_text;
  for (size_t i = 0; i < kMaxNotesChars + 10; ++i) long_text += "\xC3\xA9";  // U+00E9
  NotesDialog dialog;
  AtDialog([&](const Automation& a, HWND dialog, HWND text) {
    a.SetText(text, long_text);
    a.Click(a.FindControl(dialog, IDOK));
  });
  EXPECT_TRUE(dialog.Show(Module(), owner_));
  EXPECT_EQ(dialog.notes(), long_text.substr(0, 2 * kMaxNotesChars));
}

// Cancel, Escape and the close box cancel; the notes stay as they were.
TEST_F(NotesDialogTest, CancellingKeepsTheNotes) {
  const struct {
    const char* what;
    std::function<void(const Automation&, HWND, HWND)> cancel;
  } cases[] = {
      {"Cancel", [](const Automation& a, HWND d, HWND) { a.Click(a.FindControl(d, IDCANCEL)); }},
      {"Escape", [](const Automation& a, HWND, HWND text) { a.PressKey(text, VK_ESCAPE); }},
      {"close box", [](const Automation&, HWND d, HWND) { PostMessageA(d, WM_CLOSE, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NotesDialog dialog("kept\nas stored");
    AtDialog([&](const Automation& a, HWND d, HWND text) {
      a.Type(text, "more");
      c.cancel(a, d, text);
    });
    EXPECT_FALSE(dialog.Show(Module(), owner_));
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_EQ(dialog.notes(), "kept\nas stored");
  }
}

}  // namespace
