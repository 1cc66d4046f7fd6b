/*
 * Tests the clipboard with test windows and global memory blocks: ownership, exclusive opening,
 * error codes, freeing of blocks and reading of text. The clipboard is shared by the whole
 * process, so the fixture makes two windows before each test and closes and empties the clipboard
 * after it. Whether a block has been freed is read from GlobalSize, which the tests expect to be 0
 * for a dead handle.
 */
#include "platform/win/shell/clipboard.h"

#include <cstring>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/shell/global_memory.h"
#include "testing/test_window.h"

namespace {

HGLOBAL TextBlock(std::string_view text) {
  // GHND zeroes the block, so the extra byte is the terminating NUL: "x" gives a block of 2 bytes.
  HGLOBAL mem = GlobalAlloc(GHND, text.size() + 1);
  std::memcpy(GlobalLock(mem), text.data(), text.size());
  GlobalUnlock(mem);
  return mem;
}

// Runs `call` on another thread and returns its result with that thread's last error.
template <class F>
std::pair<BOOL, DWORD> OnOtherThread(F call) {
  std::pair<BOOL, DWORD> result;
  // The last error belongs to a thread, so it is read inside this one before it ends. The join
  // keeps `result` and `call` alive for as long as the thread refers to them.
  std::thread([&] {
    result.first = call();
    result.second = GetLastError();
  }).join();
  return result;
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = CreateTestWindow();
    second_ = CreateTestWindow();
    ASSERT_NE(first_, nullptr);
    ASSERT_NE(second_, nullptr);
  }
  void TearDown() override {
    // Leaves the process's clipboard closed and empty for the next test.
    CloseClipboard();
    // Opening with a null window makes emptying set a null owner too, so no owner carries over to
    // the next test.
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
    DestroyWindow(first_);
    DestroyWindow(second_);
  }

  // Puts `text` on the clipboard the way the extension does: open, empty, set, close.
  void PutText(HWND owner, std::string_view text) {
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_TEXT, TextBlock(text)), nullptr);
    ASSERT_TRUE(CloseClipboard());
  }

  HWND first_ = nullptr;
  HWND second_ = nullptr;
};

TEST_F(ClipboardTest, TextRoundTripAndOwner) {
  PutText(first_, "Orvane value");
  EXPECT_EQ(ClipboardText(), "Orvane value");
  EXPECT_EQ(GetClipboardOwner(), first_);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));  // nothing is synthesised

  ASSERT_TRUE(OpenClipboard(second_));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "Orvane value");
  GlobalUnlock(data);
  EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
  EXPECT_EQ(GetClipboardOwner(), first_);  // opening alone does not take ownership

  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GlobalSize(data), 0u) << "emptying frees the clipboard's block";
  EXPECT_EQ(GetClipboardOwner(), second_);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(ClipboardText(), std::nullopt);
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, OneOpenerAtATime) {
  ASSERT_TRUE(OpenClipboard(first_));
  EXPECT_TRUE(OpenClipboard(first_));  // the same window again

  // Cleared first so that the check below cannot pass on an error left by an earlier call.
  SetLastError(0);
  EXPECT_FALSE(OpenClipboard(second_));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(OnOtherThread([] { return OpenClipboard(nullptr); }),
            std::make_pair(FALSE, ERROR_ACCESS_DENIED));
  // Another thread can neither use nor close what this thread opened.
  EXPECT_EQ(OnOtherThread([] { return EmptyClipboard(); }),
            std::make_pair(FALSE, ERROR_CLIPBOARD_NOT_OPEN));
  EXPECT_EQ(OnOtherThread([] { return CloseClipboard(); }),
            std::make_pair(FALSE, ERROR_CLIPBOARD_NOT_OPEN));

  // One close is enough although first_ opened twice, which the next line shows by opening for
  // another window.
  ASSERT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(second_));
  EXPECT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, NeedsToBeOpen) {
  HGLOBAL mem = TextBlock("x");
  SetLastError(0);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mem), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GlobalSize(mem), 2u) << "a refused block stays the caller's";
  GlobalFree(mem);

  HWND gone = CreateTestWindow();
  DestroyWindow(gone);
  SetLastError(0);
  EXPECT_FALSE(OpenClipboard(gone));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(ClipboardTest, SettingAFormatAgainFreesTheOldBlock) {
  ASSERT_TRUE(OpenClipboard(first_));
  HGLOBAL old_block = TextBlock("old");
  ASSERT_EQ(SetClipboardData(CF_TEXT, old_block), old_block);
  HGLOBAL new_block = TextBlock("new");
  ASSERT_EQ(SetClipboardData(CF_TEXT, new_block), new_block);
  EXPECT_EQ(GlobalSize(old_block), 0u);
  EXPECT_EQ(GetClipboardData(CF_TEXT), new_block);

  // Offered under a format with no entry yet, so there is nothing to replace; the text block set
  // above must survive this refusal and the null one.
  HGLOBAL stale = TextBlock("stale");
  GlobalFree(stale);
  SetLastError(0);
  EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, stale), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);  // no delayed rendering
  EXPECT_EQ(GetClipboardData(CF_TEXT), new_block);
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, TextEndsAtTheFirstNulOrTheBlock) {
  ASSERT_TRUE(OpenClipboard(first_));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL mem = GlobalAlloc(GHND, 5);
  // The 5 bytes are a, b, NUL, c, d; the literal's own terminator is left out, and reading stops
  // after 2 characters.
  std::memcpy(GlobalLock(mem), "ab\0cd", 5);
  GlobalUnlock(mem);
  SetClipboardData(CF_TEXT, mem);
  EXPECT_EQ(ClipboardText(), "ab");

  mem = GlobalAlloc(GHND, 3);
  std::memcpy(GlobalLock(mem), "xyz", 3);  // no terminating NUL
  GlobalUnlock(mem);
  // Replaces and frees the first block. The scan for a NUL is bounded by the block's 3 bytes, so
  // all 3 are returned.
  SetClipboardData(CF_TEXT, mem);
  EXPECT_EQ(ClipboardText(), "xyz");
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(ClipboardTest, DestroyedWindowsLetGo) {
  PutText(first_, "kept");
  DestroyWindow(first_);
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  EXPECT_EQ(ClipboardText(), "kept");

  // An opener destroyed before closing does not keep the clipboard from others.
  ASSERT_TRUE(OpenClipboard(second_));
  DestroyWindow(second_);
  // Nobody called CloseClipboard for second_; this opening notices the dead opener and takes over.
  // Only the opening is dropped, not the data.
  EXPECT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(ClipboardText(), "kept");
  EXPECT_TRUE(CloseClipboard());
}

}  // namespace
