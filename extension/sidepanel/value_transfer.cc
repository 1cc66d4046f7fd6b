/*
 * Hands a text to other programs by the clipboard or by an OLE drag, in both cases as CF_TEXT in a
 * movable global block made by TextBlock. For a drag, DragText pairs a data object, which holds
 * its own copy of the text and makes a block per request, with a drop source that decides when the
 * drag ends.
 */
#include "extension/sidepanel/value_transfer.h"

#include <cstring>

#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/drag_drop.h"
#include "platform/win/shell/global_memory.h"

namespace {

constexpr FORMATETC kTextFormat{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

// `text` and its closing zero in a new movable block; null when none can be had.
HGLOBAL TextBlock(const std::string& text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
  if (block == nullptr) return nullptr;
  void* bytes = GlobalLock(block);
  if (bytes == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(bytes, text.c_str(), text.size() + 1);
  GlobalUnlock(block);
  return block;
}

bool IsTextFormat(const FORMATETC* format) {
  // tymed is a bit mask, so a caller that accepts several media still matches as long as global
  // memory is among them.
  return format != nullptr && format->cfFormat == CF_TEXT && (format->tymed & TYMED_HGLOBAL) != 0 &&
         format->dwAspect == DVASPECT_CONTENT;
}

class TextDataObject final : public ComObject<IDataObject> {
 public:
  explicit TextDataObject(std::string text) : text_(std::move(text)) {}

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (medium == nullptr) return E_POINTER;
    if (!IsTextFormat(format)) return DV_E_FORMATETC;
    // Each request gets a fresh block. The null release pointer in the medium makes the receiver
    // its owner, so ReleaseStgMedium frees it there.
    HGLOBAL block = TextBlock(text_);
    if (block == nullptr) return E_OUTOFMEMORY;
    *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
    return S_OK;
  }
  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
  HRESULT QueryGetData(FORMATETC* format) override { return IsTextFormat(format) ? S_OK : DV_E_FORMATETC; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC* canonical) override {
    if (canonical != nullptr) canonical->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    if (formats == nullptr) return E_POINTER;
    *formats = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    return SHCreateStdEnumFmtEtc(1, &kTextFormat, formats);
  }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  const std::string text_;
};

class TextDropSource final : public ComObject<IDropSource> {
 public:
  HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) override {
    if (escape_pressed) return DRAGDROP_S_CANCEL;
    // The drag ends in a drop once the left button is up; other buttons don't count.
    if ((key_state & MK_LBUTTON) == 0) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

bool CopyTextToClipboard(HWND owner, const std::string& text) {
  if (!OpenClipboard(owner)) return false;
  // The old contents go before the block is made, so a failure after this leaves the clipboard
  // empty.
  EmptyClipboard();
  HGLOBAL block = TextBlock(text);
  bool copied = block != nullptr && SetClipboardData(CF_TEXT, block) != nullptr;
  // After a successful SetClipboardData the system owns the block, and freeing it here would
  // corrupt the clipboard; only a refused block is still ours.
  if (block != nullptr && !copied) GlobalFree(block);
  CloseClipboard();
  return copied;
}

ComPtr<IDataObject> CreateTextDataObject(const std::string& text) {
  return MakeComObject<TextDataObject>(text);
}

HRESULT DragText(const std::string& text, DWORD* effect) {
  ComPtr<IDataObject> data = CreateTextDataObject(text);
  ComPtr<IDropSource> source = MakeComObject<TextDropSource>();
  // Blocks until the drop or cancel. Both are success codes, so callers must compare with
  // DRAGDROP_S_DROP to tell them apart.
  return DoDragDrop(data.Get(), source.Get(), DROPEFFECT_COPY, effect);
}
