// Handing a stored value to other programs as plain text: on the clipboard (the copy
// key) and by dragging it out of the tree.
//
// Used on the thread of the tree.
#pragma once

#include <string>

#include "platform/com/unknown.h"
#include "platform/win/shell/data_object.h"
#include "platform/win/win_types.h"

// Empties the clipboard and puts `text` on it as CF_TEXT, with `owner` as the
// clipboard's owner. False when the clipboard cannot be opened (another window has it)
// or the memory cannot be had.
bool CopyTextToClipboard(HWND owner, const std::string& text);

// A data object that offers `text` in one format: CF_TEXT, DVASPECT_CONTENT, index -1,
// in movable global memory. Any other request is DV_E_FORMATETC; setting data and
// advise sinks are refused. Each GetData hands out a new block the caller frees.
ComPtr<IDataObject> CreateTextDataObject(const std::string& text);

// Drags `text` (CreateTextDataObject) with the copy effect only. The drag ends with a
// drop when the left button is released and is cancelled by Escape; the default
// cursors are used. The result of DoDragDrop, with the effect in *effect.
HRESULT DragText(const std::string& text, DWORD* effect);
