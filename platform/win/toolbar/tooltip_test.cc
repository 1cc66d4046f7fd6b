/*
 * Runs a real tool tip window through its messages and ToolTipTextFor, and checks when a text
 * comes from the tool itself and when the parent window is asked for it. Each test starts with no
 * tools and registers them through AddTool with parent_ as the owner. tipText_ and tipKeep_ set
 * the parent's answer beforehand, and the notes in notes_ then show how often it was asked.
 */
#include "platform/win/toolbar/tooltip.h"

#include "platform/win/toolbar/toolbar_test_support.h"

namespace {

class ToolTipTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    tooltip_ = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                               parent_, nullptr, nullptr, nullptr);
    ASSERT_NE(tooltip_, nullptr);
  }
  void TearDown() override {
    // Goes before the base teardown, in the reverse order of SetUp, because the tool tip was
    // created with parent_.
    DestroyWindow(tooltip_);
    ToolbarTest::TearDown();
  }

  // The owner is the same for each tool, so the id alone tells them apart; FALSE means the id is
  // already taken.
  BOOL AddTool(UINT_PTR id, LPSTR text) {
    TOOLINFOA info{};
    info.cbSize = sizeof info;
    info.hwnd = parent_;
    info.uId = id;
    info.lpszText = text;
    return static_cast<BOOL>(SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)));
  }

  // Counts from the start of the test, not since the last call, so expected numbers add up.
  int Requests() const {
    int count = 0;
    for (const ParentNote& note : notes_) count += note.code == TTN_GETDISPINFOA ? 1 : 0;
    return count;
  }

  HWND tooltip_ = nullptr;
};

TEST_F(ToolTipTest, CallbackToolAsksItsWindowEveryTimeUnlessTheAnswerIsKept) {
  ASSERT_TRUE(AddTool(105, LPSTR_TEXTCALLBACKA));
  tipText_ = "Fill in this form";

  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 105), "Fill in this form");
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 105), "Fill in this form");
  // Must stop the test on failure, since the next line reads the first note.
  ASSERT_EQ(Requests(), 2);
  EXPECT_EQ(notes_[0].from, 105u);

  tipKeep_ = true;
  tipText_ = "Kept";
  // The third request stores its answer and clears the callback mark, so the lookup after it
  // returns "Kept" and the count stays at 3.
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 105), "Kept");
  tipText_ = "Not asked";
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 105), "Kept");
  EXPECT_EQ(Requests(), 3);

  // The kept answer is now the tool's stored text.
  char buffer[80] = "x";
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = parent_;
  info.uId = 105;
  info.lpszText = buffer;
  SendMessageA(tooltip_, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(buffer, "Kept");
}

TEST_F(ToolTipTest, StoredTextIsShownWithoutAsking) {
  char text[] = "Advanced settings";
  ASSERT_TRUE(AddTool(112, text));
  text[0] = 'X';  // the tool tip keeps its own copy
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 112), "Advanced settings");

  char updated[] = "Changed";
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = parent_;
  info.uId = 112;
  info.lpszText = updated;
  SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 112), "Changed");

  // A short buffer gets the text cut and terminated.
  char buffer[4];
  info.lpszText = buffer;
  // "Changed" has 7 characters, so min(7, 4 - 1) = 3 are copied; the result leaves out the
  // terminator.
  EXPECT_EQ(SendMessageA(tooltip_, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&info)), 3);
  EXPECT_STREQ(buffer, "Cha");
  EXPECT_EQ(Requests(), 0);
}

TEST_F(ToolTipTest, UnknownToolsAndWindowsGiveNoText) {
  ASSERT_TRUE(AddTool(1, LPSTR_TEXTCALLBACKA));
  EXPECT_FALSE(AddTool(1, LPSTR_TEXTCALLBACKA));  // one tool per (window, id)
  EXPECT_EQ(SendMessageA(tooltip_, TTM_GETTOOLCOUNT, 0, 0), 1);
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 2), "");
  EXPECT_EQ(ToolTipTextFor(parent_, parent_, 1), "");  // not a tool tip
  EXPECT_EQ(ToolTipTextFor(nullptr, parent_, 1), "");

  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = parent_;
  info.uId = 1;
  SendMessageA(tooltip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(SendMessageA(tooltip_, TTM_GETTOOLCOUNT, 0, 0), 0);
  // With an answer ready, an empty result can only come from the missing tool.
  tipText_ = "gone";
  EXPECT_EQ(ToolTipTextFor(tooltip_, parent_, 1), "");
  EXPECT_EQ(Requests(), 0);
}

}  // namespace
