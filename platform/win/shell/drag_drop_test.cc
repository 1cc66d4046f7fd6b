/*
 * Exercises a whole drag inside one process, with a data object, a source and a target that log
 * what is asked of them. The fixture's Drag installs a modal hook, and DoDragDrop runs that hook
 * when it announces its window; the hook then plays the user by calling FinishDrag. Tests compare
 * the returned result and effect with the logs of both sides, so the order and arguments of the
 * calls are checked as strings. The hook must be set before DoDragDrop starts, because the drag
 * loop ends only when FinishDrag is called. A last test covers the format enumerator that the data
 * object relies on.
 */
#include "platform/win/shell/drag_drop.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/global_memory.h"
#include "testing/test_window.h"

namespace {

// Offers one text as CF_TEXT in global memory, like the side panel's dragged value.
class TextData : public ComObject<IDataObject> {
 public:
  explicit TextData(std::string text) : text_(std::move(text)) {}

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    // The format is checked before any memory is allocated, so a refusal leaves the medium
    // untouched and nothing to free.
    if (HRESULT hr = QueryGetData(format); hr != S_OK) return hr;
    // One byte more than the text, for the terminator: "value" takes 6 bytes. The null third
    // member of the medium passes the handle to the receiver, who frees it through
    // ReleaseStgMedium.
    HGLOBAL mem = GlobalAlloc(GHND, text_.size() + 1);
    std::memcpy(GlobalLock(mem), text_.c_str(), text_.size() + 1);
    GlobalUnlock(mem);
    *medium = STGMEDIUM{TYMED_HGLOBAL, mem, nullptr};
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT QueryGetData(FORMATETC* format) override {
    return format->cfFormat == CF_TEXT && (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    // A local is enough here, since the enumerator copies the formats it is given.
    FORMATETC text{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &text, formats);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::string text_;
};

// The usual source: Escape cancels, releasing the button drops. Records its calls.
class Source : public ComObject<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    // Both arguments are logged as numbers, so "QueryContinueDrag 1 1" means Escape was pressed
    // while MK_LBUTTON was still down.
    calls.push_back("QueryContinueDrag " + std::to_string(escape) + " " + std::to_string(keys));
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD effect) override {
    calls.push_back("GiveFeedback " + std::to_string(effect));
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }
  std::vector<std::string> calls;
};

// Accepts text with `effect`; records its calls, the thread they ran on and the text.
class Target : public ComObject<IDropTarget> {
 public:
  explicit Target(DWORD effect) : effect_(effect) {}

  HRESULT DragEnter(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    // Logs the allowed effects before overwriting them with the target's choice; *effect carries
    // both, one after the other.
    Record("DragEnter " + std::to_string(keys) + " " + std::to_string(*effect));
    *effect = effect_;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINTL, DWORD* effect) override {
    Record("DragOver");
    *effect = effect_;
    return S_OK;
  }
  HRESULT DragLeave() override {
    Record("DragLeave");
    return S_OK;
  }
  HRESULT Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) override {
    FORMATETC format{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::string text;
    // When the data cannot be had the text stays empty, and the logged call then ends in a bare
    // space, which fails the comparison in the tests.
    if (data->GetData(&format, &medium) == S_OK) {
      // The text is copied out while the memory is locked, because ReleaseStgMedium frees it.
      text = static_cast<const char*>(GlobalLock(medium.hGlobal));
      GlobalUnlock(medium.hGlobal);
      ReleaseStgMedium(&medium);
    }
    Record("Drop " + std::to_string(keys) + " " + text);
    *effect = effect_;
    return S_OK;
  }

  std::vector<std::string> calls;
  std::vector<DWORD> threads;

 private:
  // Keeps calls and threads the same length, so entry i of one belongs to entry i of the other.
  void Record(std::string call) {
    calls.push_back(std::move(call));
    threads.push_back(GetCurrentThreadId());
  }
  DWORD effect_;
};

class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame_ = CreateTestWindow();
    // The child gets no target of its own, so a drop on it has to climb to frame_.
    child_ = CreateTestWindow(frame_);
    other_ = CreateTestWindow();
  }
  void TearDown() override {
    // The result of RevokeDragDrop is ignored because some tests never register frame_. No call is
    // needed for child_, as destroying a parent window destroys its children.
    SetModalHook({});
    RevokeDragDrop(frame_);
    DestroyWindow(frame_);
    DestroyWindow(other_);
  }

  // Drags "value" allowing copy only; `finish` plays the user once the drag is announced.
  HRESULT Drag(std::function<void(HWND)> finish, DWORD* effect) {
    SetModalHook([&](HWND modal) {
      char name[64] = "";
      GetClassNameA(modal, name, sizeof(name));
      announced_class_ = name;
      // The text is fetched before finish runs, while the drag is certain to be still going.
      SendMessageA(modal, WM_TK_RENDERTEXT, 0, reinterpret_cast<LPARAM>(&rendered_));
      finish(modal);
    });
    HRESULT result = DoDragDrop(data_.Get(), source_.Get(), DROPEFFECT_COPY, effect);
    // The hook refers to this call's parameters by reference, so it must be gone before Drag
    // returns.
    SetModalHook({});
    return result;
  }

  HWND frame_ = nullptr;
  HWND child_ = nullptr;
  HWND other_ = nullptr;
  ComPtr<TextData> data_ = MakeComObject<TextData>("value");
  ComPtr<Source> source_ = MakeComObject<Source>();
  std::string announced_class_;
  std::string rendered_;
};

TEST_F(DragDropTest, DropOnAChildReachesTheRegisteredAncestor) {
  // The target would take a move too; the drag allows copy only.
  ComPtr<Target> target = MakeComObject<Target>(DROPEFFECT_COPY | DROPEFFECT_MOVE);
  ASSERT_EQ(RegisterDragDrop(frame_, target.Get()), S_OK);
  // 99 is no value the drag could produce, so the check below proves that DoDragDrop wrote the
  // effect.
  DWORD effect = 99;
  EXPECT_EQ(Drag([&](HWND) { EXPECT_TRUE(FinishDrag(child_)); }, &effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(announced_class_, kDragWindowClass);
  EXPECT_EQ(rendered_, "Drag \"value\"\n");
  // The target answers 3 (copy and move), which is cut down to the allowed 1 before the source and
  // the caller see it. The button is down (1) on entry and up (0) at the drop.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"DragEnter 1 1", "Drop 0 value"}));
  EXPECT_EQ(source_->calls, (std::vector<std::string>{"GiveFeedback 1", "QueryContinueDrag 0 0"}));
  EXPECT_FALSE(FinishDrag(child_)) << "the drag is over";
}

TEST_F(DragDropTest, EscapeCancels) {
  ComPtr<Target> target = MakeComObject<Target>(DROPEFFECT_COPY);
  ASSERT_EQ(RegisterDragDrop(frame_, target.Get()), S_OK);
  DWORD effect = 99;
  EXPECT_EQ(Drag([](HWND) { FinishDrag(nullptr); }, &effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_TRUE(target->calls.empty());
  // Escape moves the pointer over no window, so the feedback is for effect 0 and the button still
  // counts as held.
  EXPECT_EQ(source_->calls, (std::vector<std::string>{"GiveFeedback 0", "QueryContinueDrag 1 1"}));
}

TEST_F(DragDropTest, DropWhereNothingAccepts) {
  ComPtr<Target> refusing = MakeComObject<Target>(DROPEFFECT_NONE);
  ASSERT_EQ(RegisterDragDrop(frame_, refusing.Get()), S_OK);
  struct Case {
    HWND* over;
    std::vector<std::string> target_calls;
  };
  // Over other_ there is no target to call. Over child_ the frame's target is entered, chooses
  // nothing and is left again without a Drop. The source answers DRAGDROP_S_DROP both times, so
  // only the effect tells the caller that nothing was taken.
  for (const Case& c : {Case{&other_, {}}, Case{&child_, {"DragEnter 1 1", "DragLeave"}}}) {
    refusing->calls.clear();
    DWORD effect = 99;
    HWND over = *c.over;
    EXPECT_EQ(Drag([&](HWND) { FinishDrag(over); }, &effect), DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(refusing->calls, c.target_calls);
  }
}

TEST_F(DragDropTest, FinishedFromAnotherThreadOntoAnotherThreadsTarget) {
  // A window with a target on a thread of its own, as another browser window has.
  HWND remote = nullptr;
  ComPtr<Target> target = MakeComObject<Target>(DROPEFFECT_COPY);
  DWORD remote_thread = 0;
  // A manual-reset event that starts unset. The new thread sets it after writing remote and
  // remote_thread and registering, so the wait below makes both readable here.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::thread ui([&] {
    remote = CreateTestWindow();
    remote_thread = GetCurrentThreadId();
    RegisterDragDrop(remote, target.Get());
    SetEvent(ready);
    // The loop must run during the drag: calls to the target arrive as sends to this thread, which
    // are handled while it waits in GetMessageA.
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    RevokeDragDrop(remote);
    DestroyWindow(remote);
  });
  WaitForSingleObject(ready, INFINITE);

  std::thread user;
  DWORD effect = 0;
  // The hook returns at once and the drag is finished later from the user thread, unlike in the
  // other tests, where FinishDrag runs inside the announcement.
  HRESULT result = Drag([&](HWND) { user = std::thread([&] { FinishDrag(remote); }); }, &effect);
  user.join();
  EXPECT_EQ(result, DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"DragEnter 1 1", "Drop 0 value"}));
  EXPECT_EQ(target->threads, (std::vector<DWORD>{remote_thread, remote_thread}));

  // WM_QUIT makes GetMessageA return 0, so the thread leaves its loop and revokes the target on
  // the thread that registered it.
  PostThreadMessageA(remote_thread, WM_QUIT, 0, 0);
  ui.join();
  CloseHandle(ready);
}

TEST_F(DragDropTest, RegistrationRules) {
  ComPtr<Target> target = MakeComObject<Target>(DROPEFFECT_COPY);
  // A handle that did name a window once, to show that registration checks for a living window and
  // not just for a non-null value.
  HWND gone = CreateTestWindow();
  DestroyWindow(gone);
  EXPECT_EQ(RegisterDragDrop(gone, target.Get()), DRAGDROP_E_INVALIDHWND);
  EXPECT_EQ(RegisterDragDrop(other_, nullptr), E_INVALIDARG);
  EXPECT_EQ(RegisterDragDrop(other_, target.Get()), S_OK);
  EXPECT_EQ(RegisterDragDrop(other_, target.Get()), DRAGDROP_E_ALREADYREGISTERED);
  EXPECT_EQ(RevokeDragDrop(other_), S_OK);
  EXPECT_EQ(RevokeDragDrop(other_), DRAGDROP_E_NOTREGISTERED);
  EXPECT_FALSE(FinishDrag(other_)) << "no drag is running";
  DWORD effect;
  EXPECT_EQ(DoDragDrop(nullptr, source_.Get(), DROPEFFECT_COPY, &effect), E_INVALIDARG);
}

TEST(FormatEnumeratorTest, WalksACopyOfTheFormats) {
  FORMATETC formats[] = {{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                         {CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
  ComPtr<IEnumFORMATETC> walk;
  ASSERT_EQ(SHCreateStdEnumFmtEtc(2, formats, walk.Receive()), S_OK);
  formats[0].cfFormat = 0;  // the enumerator keeps its own copy

  FORMATETC got[3] = {};
  ULONG fetched = 0;
  EXPECT_EQ(walk->Next(1, got, &fetched), S_OK);
  EXPECT_EQ(got[0].cfFormat, CF_TEXT);
  ComPtr<IEnumFORMATETC> copy;
  ASSERT_EQ(walk->Clone(copy.Receive()), S_OK);
  // Asks for three with one left: that one is delivered, and S_FALSE reports the shortfall.
  EXPECT_EQ(walk->Next(3, got, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 1u);
  EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
  EXPECT_EQ(copy->Next(1, got, nullptr), S_OK) << "the clone starts where the original was";
  EXPECT_EQ(got[0].cfFormat, CF_UNICODETEXT);
  // The walk is at its end, so there is nothing to skip; after Reset, both formats can be skipped
  // in full.
  EXPECT_EQ(walk->Skip(1), S_FALSE);
  ASSERT_EQ(walk->Reset(), S_OK);
  EXPECT_EQ(walk->Skip(2), S_OK);
}

}  // namespace
