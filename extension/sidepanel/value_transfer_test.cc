// The plain-text data object that a dragged value travels in, and the clipboard copy.
#include "extension/sidepanel/value_transfer.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/global_memory.h"

namespace {

// Each case goes through both QueryGetData and GetData, so a format refused by the query must be
// refused by the delivery too. The enumerator and the refused calls are checked after that.
TEST(ValueTransferTest, TheDataObjectAnswersPlainTextOnly) {
  ComPtr<IDataObject> data = CreateTextDataObject("4111 1111");
  ASSERT_TRUE(data);
  const struct {
    const char* name;
    FORMATETC format;
    HRESULT answer;
  } cases[] = {
      {"plain text", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, S_OK},
      {"unicode text", {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
      {"another medium", {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_NULL}, DV_E_FORMATETC},
      {"another aspect", {CF_TEXT, nullptr, DVASPECT_ICON, -1, TYMED_HGLOBAL}, DV_E_FORMATETC},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FORMATETC format = c.format;
    EXPECT_EQ(data->QueryGetData(&format), c.answer);
    STGMEDIUM medium{};
    // Fatal on a mismatch, because the checks below read a medium that is filled only on success.
    ASSERT_EQ(data->GetData(&format, &medium), c.answer);
    if (c.answer != S_OK) continue;
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    // With a null pUnkForRelease, ReleaseStgMedium frees the block itself, so the receiver owns
    // it.
    EXPECT_EQ(medium.pUnkForRelease, nullptr);
    EXPECT_EQ(GlobalFlags(medium.hGlobal) & GMEM_INVALID_HANDLE, 0u) << "a movable block";
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(medium.hGlobal)), "4111 1111");
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }

  ComPtr<IEnumFORMATETC> formats;
  ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, formats.Receive()), S_OK);
  FORMATETC listed[2]{};
  ULONG fetched = 0;
  // Two entries are asked for and one exists, so Next gives S_FALSE with fetched 1: the list ends
  // after plain text.
  EXPECT_EQ(formats->Next(2, listed, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(listed[0].cfFormat, CF_TEXT);
  EXPECT_EQ(listed[0].dwAspect, DVASPECT_CONTENT);
  EXPECT_EQ(listed[0].lindex, -1);
  EXPECT_EQ(listed[0].tymed, TYMED_HGLOBAL);

  FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  // Since SetData refuses the medium, the block stays with the test, which releases it below.
  STGMEDIUM offered{TYMED_HGLOBAL, GlobalAlloc(GMEM_MOVEABLE, 4), nullptr};
  EXPECT_TRUE(FAILED(data->SetData(&text, &offered, FALSE)));
  ReleaseStgMedium(&offered);
  DWORD connection = 0;
  EXPECT_EQ(data->DAdvise(&text, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
  EXPECT_EQ(data->EnumDAdvise(nullptr), OLE_E_ADVISENOTSUPPORTED);
}

TEST(ValueTransferTest, CopyReplacesTheClipboardsText) {
  ASSERT_TRUE(CopyTextToClipboard(nullptr, "first"));
  ASSERT_TRUE(CopyTextToClipboard(nullptr, ""));
  EXPECT_EQ(ClipboardText(), "");
  ASSERT_TRUE(CopyTextToClipboard(nullptr, "Visa - 4111"));
  EXPECT_EQ(ClipboardText(), "Visa - 4111");
  // Another thread holds the clipboard open: nothing is copied.
  std::promise<void> opened, release;
  // The two promises order the threads: the copy is tried only after the clipboard was opened, and
  // it is closed only after the copy was refused.
  std::thread holder([&] {
    OpenClipboard(nullptr);
    opened.set_value();
    release.get_future().wait();
    CloseClipboard();
  });
  opened.get_future().wait();
  EXPECT_FALSE(CopyTextToClipboard(nullptr, "refused"));
  release.set_value();
  // After the join the clipboard is closed again, so it can be read; it must still hold the last
  // successful copy.
  holder.join();
  EXPECT_EQ(ClipboardText(), "Visa - 4111");
}

}  // namespace
