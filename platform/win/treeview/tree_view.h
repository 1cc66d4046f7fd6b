// The tree view control, window class "SysTreeView32": its styles, messages,
// notifications and structures with the original platform's names and values
// (text forms only). The control keeps its items in the window and tells its parent
// about every change through WM_NOTIFY, sent with SendMessageA so that subclassing
// and reflection see it.
//
// Choices where the original platform leaves room:
// - Rows are kTreeItemHeight pixels high in display order from the first visible
//   item; each level indents by the indent (default kTreeDefaultIndent), plus one
//   level for the top-level items with TVS_LINESATROOT. A row is the indent, the
//   button column (the last indent step, for an item with children when the style
//   has TVS_HASBUTTONS), the 16-pixel icon when a normal image list is set, and the
//   label, kTreeCharWidth pixels per code point plus kTreeLabelMargin on each side.
// - TVI_SORT compares labels ignoring the case of ASCII letters.
// - A click is WM_LBUTTONDOWN then WM_LBUTTONUP: NM_CLICK is sent on the release,
//   before the selection moves to the clicked item (as the original does after its
//   drag detection). Moving the mouse with the left button held more than
//   kTreeDragThreshold pixels from the press on an item begins a drag instead.
// - A nonzero answer to NM_CLICK or NM_DBLCLK stops what the control would do next
//   (select the item; open or close it).
// - Deleting the selected item selects its next sibling, else the previous one, else
//   its parent (TVN_SELCHANGEDA, TVC_UNKNOWN). Destroying the window deletes every
//   item with TVN_DELETEITEMA.
// - Label editing ends accepted by Enter, TVM_ENDEDITLABELNOW(FALSE) or the focus
//   leaving the edit, cancelled by Escape or TVM_ENDEDITLABELNOW(TRUE) (pszText
//   NULL); the label takes the text only when the parent answers TRUE.
// - A click on the label of the item that was already selected, with
//   TVS_EDITLABELS, starts label editing once kTreeEditDelay milliseconds pass
//   without a double click (a window timer, so a test advances the clock).
// - A right click (WM_RBUTTONDOWN then WM_RBUTTONUP) drop-highlights the item under
//   the mouse while NM_RCLICK is sent, then restores the earlier drop highlight;
//   when the parent answers NM_RCLICK with 0 the control sends itself WM_CONTEXTMENU,
//   which goes on to the parent. The parent finds the item under the mouse with
//   GetMessagePos and TVM_HITTEST, as on the original platform (posted mouse
//   messages carry the cursor position).
// - Item text callbacks (LPSTR_TEXTCALLBACKA, I_CHILDRENCALLBACK), state image
//   lists and incremental search are not provided.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/toolbar/image_list.h"  // HIMAGELIST
#include "platform/win/win_types.h"

// Item handles are keys of the control's own table: a deleted item's handle is
// recognised as stale and never reused.
struct HTREEITEM__;
using HTREEITEM = HTREEITEM__*;

inline constexpr const char* WC_TREEVIEWA = "SysTreeView32";

// Registers the window class. Done when the library loads; callable again at no
// cost. FALSE only when the window system refused the class.
BOOL RegisterTreeViewClass();

// TVM_GETITEMRECT for `item`, which the message takes in the first bytes of the rectangle
// it fills: the label (text_only) or the whole row. FALSE when the item is not shown.
BOOL TreeView_GetItemRect(HWND tree, HTREEITEM item, RECT* rect, BOOL text_only);

// The order of TVI_SORT as a key: label `a` sorts after label `b` exactly when
// TreeView_LabelSortKey(a) > TreeView_LabelSortKey(b) (bytes compared as unsigned, a
// prefix first): the label with ASCII letters folded to lower case. A sorted insert
// goes before the first sibling whose label sorts after the new one, so equal labels
// keep the order they came in.
std::string TreeView_LabelSortKey(std::string_view label);

// Geometry, in pixels.
constexpr int kTreeItemHeight = 16;
constexpr int kTreeDefaultIndent = 19;
constexpr int kTreeIconWidth = 16;
constexpr int kTreeCharWidth = 6;
constexpr int kTreeLabelMargin = 2;
constexpr int kTreeDragThreshold = 2;
constexpr UINT kTreeEditDelay = 500;

// Styles.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_NOTOOLTIPS = 0x0080;

// Messages.
constexpr UINT TV_FIRST = 0x1100;
constexpr UINT TVM_INSERTITEMA = TV_FIRST + 0;
constexpr UINT TVM_DELETEITEM = TV_FIRST + 1;
constexpr UINT TVM_EXPAND = TV_FIRST + 2;
constexpr UINT TVM_GETITEMRECT = TV_FIRST + 4;
constexpr UINT TVM_GETCOUNT = TV_FIRST + 5;
constexpr UINT TVM_GETINDENT = TV_FIRST + 6;
constexpr UINT TVM_SETINDENT = TV_FIRST + 7;
constexpr UINT TVM_GETIMAGELIST = TV_FIRST + 8;
constexpr UINT TVM_SETIMAGELIST = TV_FIRST + 9;
constexpr UINT TVM_GETNEXTITEM = TV_FIRST + 10;
constexpr UINT TVM_SELECTITEM = TV_FIRST + 11;
constexpr UINT TVM_GETITEMA = TV_FIRST + 12;
constexpr UINT TVM_SETITEMA = TV_FIRST + 13;
constexpr UINT TVM_EDITLABELA = TV_FIRST + 14;
constexpr UINT TVM_GETEDITCONTROL = TV_FIRST + 15;
constexpr UINT TVM_GETVISIBLECOUNT = TV_FIRST + 16;
constexpr UINT TVM_HITTEST = TV_FIRST + 17;
constexpr UINT TVM_ENSUREVISIBLE = TV_FIRST + 20;
constexpr UINT TVM_ENDEDITLABELNOW = TV_FIRST + 22;
constexpr UINT TVM_GETITEMHEIGHT = TV_FIRST + 28;

// Tree view notifications (WM_NOTIFY codes).
constexpr UINT TVN_FIRST = 0u - 400u;
constexpr UINT TVN_SELCHANGINGA = TVN_FIRST - 1;
constexpr UINT TVN_SELCHANGEDA = TVN_FIRST - 2;
constexpr UINT TVN_ITEMEXPANDINGA = TVN_FIRST - 5;
constexpr UINT TVN_ITEMEXPANDEDA = TVN_FIRST - 6;
constexpr UINT TVN_BEGINDRAGA = TVN_FIRST - 7;
constexpr UINT TVN_DELETEITEMA = TVN_FIRST - 9;
constexpr UINT TVN_BEGINLABELEDITA = TVN_FIRST - 10;
constexpr UINT TVN_ENDLABELEDITA = TVN_FIRST - 11;
constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;

// TVITEMA mask.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
constexpr UINT TVIF_CHILDREN = 0x0040;

// Item states.
constexpr UINT TVIS_FOCUSED = 0x0001;
constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_CUT = 0x0004;
constexpr UINT TVIS_DROPHILITED = 0x0008;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_EXPANDEDONCE = 0x0040;

// TVM_GETNEXTITEM and TVM_SELECTITEM.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_DROPHILITE = 0x0008;
constexpr UINT TVGN_CARET = 0x0009;
constexpr UINT TVGN_LASTVISIBLE = 0x000A;

// TVM_EXPAND actions.
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

// Causes of a selection change (NMTREEVIEWA::action).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// TVM_HITTEST results.
constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

// TVM_SETIMAGELIST and TVM_GETIMAGELIST.
constexpr WPARAM TVSIL_NORMAL = 0;

inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFD));

struct TVITEMA {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  LPARAM lParam;
};
using LPTVITEMA = TVITEMA*;

struct TVINSERTSTRUCTA {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMA item;
};
using LPTVINSERTSTRUCTA = TVINSERTSTRUCTA*;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
using LPTVHITTESTINFO = TVHITTESTINFO*;

struct NMTREEVIEWA {
  NMHDR hdr;
  UINT action;
  TVITEMA itemOld;
  TVITEMA itemNew;
  POINT ptDrag;
};
using LPNMTREEVIEWA = NMTREEVIEWA*;

struct NMTVDISPINFOA {
  NMHDR hdr;
  TVITEMA item;
};
using LPNMTVDISPINFOA = NMTVDISPINFOA*;

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
using LPNMTVKEYDOWN = NMTVKEYDOWN*;
