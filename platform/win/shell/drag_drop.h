// Drag and drop of one data object, played by whoever plays the user.
//
// A window accepts drops once RegisterDragDrop gave it an IDropTarget; the target's
// methods always run on the thread that registered it (a drag from another thread
// reaches it through a message-only window of that thread, as a send).
//
// DoDragDrop runs a modal loop for a message-only window of class kDragWindowClass,
// which it announces with AnnounceModal (window.h). The drag ends when FinishDrag is
// called, from any thread, either inside the announcement or later:
// - FinishDrag(window): the pointer moves over `window` and the left button is
//   released there. The target is that of the window or of its nearest ancestor with
//   one: DragEnter (key state MK_LBUTTON, at the window's centre), the source's
//   GiveFeedback with the effect the target chose, then the source's QueryContinueDrag
//   (no Escape, no button). If the source answers DRAGDROP_S_DROP and the target chose
//   an effect, the target's Drop runs and DoDragDrop returns DRAGDROP_S_DROP with the
//   effect (within the allowed ones); with no target or no effect it returns
//   DRAGDROP_S_DROP with DROPEFFECT_NONE.
// - FinishDrag(NULL): Escape is pressed: QueryContinueDrag(TRUE, MK_LBUTTON).
// A source answering DRAGDROP_S_CANCEL makes DoDragDrop return that (the target gets
// DragLeave); one answering S_OK keeps the drag going until the next FinishDrag.
#pragma once

#include "platform/win/shell/data_object.h"
#include "platform/win/win_types.h"

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102);

struct IDropSource : IUnknown {
  static constexpr IID kIid = {0x00000121, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;
  // S_OK to go on, DRAGDROP_S_DROP to drop, DRAGDROP_S_CANCEL to give up.
  virtual HRESULT QueryContinueDrag(BOOL escape_pressed, DWORD key_state) = 0;
  virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

struct IDropTarget : IUnknown {
  static constexpr IID kIid = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0, 0, 0, 0, 0, 0x46}};
  using Base = IUnknown;
  // *effect holds the allowed effects on entry and the chosen one on return.
  virtual HRESULT DragEnter(IDataObject* data, DWORD key_state, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD key_state, POINTL point, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD key_state, POINTL point, DWORD* effect) = 0;
};

// The class of the window that DoDragDrop announces.
inline constexpr char kDragWindowClass[] = "TkDragDrop";

// Takes a reference on `target`. DRAGDROP_E_INVALIDHWND for a window that does not
// exist, DRAGDROP_E_ALREADYREGISTERED when the window has a target, E_INVALIDARG for a
// null target.
HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
// Drops the reference; DRAGDROP_E_NOTREGISTERED when the window has no target.
HRESULT RevokeDragDrop(HWND window);

// Runs the drag (above) on the calling thread. E_INVALIDARG for a null argument,
// E_UNEXPECTED while another drag of the process is running.
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD ok_effects, DWORD* effect);

// Ends the running drag as above; false when no drag is running.
bool FinishDrag(HWND target);
