// The toolbar's window procedure: the TB_* messages on the model, mouse clicks turned
// into the parent's WM_COMMAND and TBN_DROPDOWN, tool tips for the buttons, and the
// text rendering.
#include <algorithm>
#include <cstring>

#include "platform/win/toolbar/toolbar.h"
#include "platform/win/toolbar/toolbar_arrangement.h"
#include "platform/win/toolbar/toolbar_model.h"
#include "platform/win/toolbar/toolbar_paint.h"
#include "platform/win/toolbar/tooltip.h"
#include "platform/win/window.h"

namespace {


// The model's pointer lives in the window's extra bytes. It is null before WM_NCCREATE stores it
// and again after WM_NCDESTROY clears it.
ToolbarModel* ModelOf(HWND hwnd) {
  return reinterpret_cast<ToolbarModel*>(GetWindowLongPtrA(hwnd, 0));
}

// The style is kept by the window and not in the model, so it is read afresh for each layout and a
// TB_SETSTYLE takes effect at the next one.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)); }

// Notifications go to the window set by TB_SETPARENT, or to the real parent as long as none is
// set.
HWND NotifyWindow(HWND hwnd, const ToolbarModel& model) {
  return model.notifyWindow != nullptr ? model.notifyWindow : GetParent(hwnd);
}

// ---- Tool tips: one tool per button, id = command id, text asked of the parent ----

void AddTool(HWND hwnd, const ToolbarModel& model, const ToolbarButton& button) {
  if (model.tooltip == nullptr || button.IsSeparator()) return;
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  info.uId = static_cast<UINT_PTR>(button.command);
  // The callback value makes the tool tip ask for its text with TTN_GETDISPINFOA. The request
  // reaches the toolbar, named in info.hwnd, and ToolbarProc passes it on to the notify window.
  info.lpszText = LPSTR_TEXTCALLBACKA;
  SendMessageA(model.tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// Removes the tool of a button that is gone, unless another button has the same id.
void RemoveTool(HWND hwnd, const ToolbarModel& model, const ToolbarButton& button) {
  // The search runs on the current model, so callers must first take the button out or change its
  // id; otherwise the button finds itself and its tool stays.
  if (model.tooltip == nullptr || button.IsSeparator() || model.IndexOf(button.command) >= 0) {
    return;
  }
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  info.uId = static_cast<UINT_PTR>(button.command);
  SendMessageA(model.tooltip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

// Swaps in a whole new button list and renews the tools to match. The list comes by value, so it
// may have been built from the model's own buttons.
void ReplaceButtons(HWND hwnd, ToolbarModel& model, std::vector<ToolbarButton> buttons) {
  std::vector<ToolbarButton> old = std::move(model.buttons);
  // A moved-from vector has no guaranteed content. Emptying it means RemoveTool finds no button
  // with the same id and so removes the tool of each old button.
  model.buttons.clear();
  for (const ToolbarButton& button : old) RemoveTool(hwnd, model, button);
  model.buttons = std::move(buttons);
  for (const ToolbarButton& button : model.buttons) AddTool(hwnd, model, button);
}

// ---- Buttons ----

LRESULT InsertButtons(HWND hwnd, ToolbarModel& model, size_t at, const BYTE* records,
                      size_t count) {
  // Reads `count` packed records that lie structSize bytes apart, so the caller's
  // TB_BUTTONSTRUCTSIZE must fit its array: with 20-byte records the third one starts at byte 40.
  if (records == nullptr) return FALSE;
  // A position past the end means append: 9 in a toolbar of four buttons becomes 4. The records
  // keep their order, since record i goes to at + i.
  at = std::min(at, model.buttons.size());
  for (size_t i = 0; i < count; ++i) {
    ToolbarButton button = ButtonFromRecord(records + i * model.structSize, model.structSize);
    model.buttons.insert(model.buttons.begin() + static_cast<ptrdiff_t>(at + i), button);
    AddTool(hwnd, model, button);
  }
  return TRUE;
}

LRESULT DeleteButton(HWND hwnd, ToolbarModel& model, size_t index) {
  if (index >= model.buttons.size()) return FALSE;
  // The copy outlives the erase, and RemoveTool needs it afterwards, when the model no longer
  // contains the button.
  ToolbarButton gone = model.buttons[index];
  model.buttons.erase(model.buttons.begin() + static_cast<ptrdiff_t>(index));
  RemoveTool(hwnd, model, gone);
  return TRUE;
}

// Sets or clears `bit` of the button with command id `command`.
LRESULT SetStateBit(ToolbarModel& model, WPARAM command, BYTE bit, bool on) {
  int index = model.IndexOf(static_cast<int>(command));
  if (index < 0) return FALSE;
  BYTE& state = model.buttons[index].state;
  // Only the one bit changes. An enabled button with state 0x04 becomes 0x05 when TBSTATE_CHECKED
  // (0x01) is set and 0x04 again when it is cleared.
  state = on ? (state | bit) : (state & ~bit);
  return TRUE;
}

// An unknown command id gives FALSE, just like a clear bit, so callers can't tell the two apart.
LRESULT StateBitIsSet(const ToolbarModel& model, WPARAM command, BYTE bit) {
  int index = model.IndexOf(static_cast<int>(command));
  return index >= 0 && (model.buttons[index].state & bit) != 0 ? TRUE : FALSE;
}

// Appends a double-NUL-terminated list; returns the index of the first label.
LRESULT AddStrings(ToolbarModel& model, WPARAM module, LPARAM lParam) {
  auto* list = reinterpret_cast<const char*>(lParam);
  if (module != 0 || list == nullptr || IS_INTRESOURCE(list)) return -1;  // no string tables
  LRESULT first = static_cast<LRESULT>(model.strings.size());
  // An empty label ends the list. With three labels stored, "Login\0Fill\0\0" adds indexes 3 and 4
  // and returns 3; a list that is empty from the start adds nothing and returns the current count.
  while (*list != '\0') {
    model.strings.emplace_back(list);
    list += std::strlen(list) + 1;
  }
  return first;
}

// The button that TB_GETBUTTONINFOA / TB_SETBUTTONINFOA address, or -1.
int InfoIndex(const ToolbarModel& model, WPARAM wParam, const TBBUTTONINFOA* info) {
  // The size is checked before any other field is read, so a shorter structure is refused whole.
  if (info == nullptr || info->cbSize < sizeof(TBBUTTONINFOA)) return -1;
  // Without TBIF_BYINDEX, wParam is a command id; with it, a position that must lie within the
  // list.
  if ((info->dwMask & TBIF_BYINDEX) == 0) return model.IndexOf(static_cast<int>(wParam));
  return wParam < model.buttons.size() ? static_cast<int>(wParam) : -1;
}

// Copies text into a caller's buffer of `size` bytes (cut, NUL-terminated).
void CopyText(const std::string& text, LPSTR buffer, size_t size) {
  if (buffer == nullptr || size == 0) return;
  // One byte is kept for the terminator: "Login" in a buffer of 4 becomes "Log" and the zero.
  size_t length = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

// Fills only the fields named in dwMask and leaves the others as the caller had them. Success
// returns the button's index, which may be 0, so failure has to be -1.
LRESULT GetButtonInfo(HWND hwnd, const ToolbarModel& model, WPARAM wParam,
                      TBBUTTONINFOA* info) {
  int index = InfoIndex(model, wParam, info);
  if (index < 0) return -1;
  const ToolbarButton& button = model.buttons[index];
  if (info->dwMask & TBIF_COMMAND) info->idCommand = button.command;
  if (info->dwMask & TBIF_IMAGE) info->iImage = button.image;
  if (info->dwMask & TBIF_STATE) info->fsState = button.state;
  if (info->dwMask & TBIF_STYLE) info->fsStyle = button.style;
  if (info->dwMask & TBIF_LPARAM) info->lParam = button.data;
  if (info->dwMask & TBIF_SIZE) {
    // The width comes from the layout and not from button.width, so the caller gets the width the
    // button really takes up.
    RECT rect = LayOutButtons(model, StyleOf(hwnd))[index];
    info->cx = static_cast<WORD>(rect.right - rect.left);
  }
  if (info->dwMask & TBIF_TEXT) {
    // A negative cchText is raised to 0, because as a size_t it would turn into a huge buffer
    // size; CopyText then writes nothing.
    CopyText(model.Label(button), info->pszText, std::max(info->cchText, 0));
  }
  return index;
}

// Changes only the fields named in dwMask. The tool tip needs an update only when the command id
// changes, because tools are known by that id.
LRESULT SetButtonInfo(HWND hwnd, ToolbarModel& model, WPARAM wParam,
                      const TBBUTTONINFOA* info) {
  int index = InfoIndex(model, wParam, info);
  if (index < 0) return FALSE;
  ToolbarButton& button = model.buttons[index];
  if (info->dwMask & TBIF_IMAGE) button.image = info->iImage;
  if (info->dwMask & TBIF_STATE) button.state = info->fsState;
  if (info->dwMask & TBIF_STYLE) button.style = info->fsStyle;
  if (info->dwMask & TBIF_LPARAM) button.data = info->lParam;
  if (info->dwMask & TBIF_SIZE) button.width = info->cx;
  if (info->dwMask & TBIF_TEXT) {
    // A null or resource-id pointer leaves the button without text of its own. In each case
    // stringIndex is reset, so the shared label no longer applies, and real text is copied so the
    // caller may reuse its buffer.
    button.hasText = info->pszText != nullptr && !IS_INTRESOURCE(info->pszText);
    button.text = button.hasText ? info->pszText : "";
    button.stringIndex = -1;
  }
  if ((info->dwMask & TBIF_COMMAND) && button.command != info->idCommand) {
    // The old id is kept in a copy and the button renamed before RemoveTool runs. Its search for
    // the old id then finds only other buttons, and the old tool stays just when one of them still
    // needs it.
    ToolbarButton old = button;
    button.command = info->idCommand;
    RemoveTool(hwnd, model, old);
    AddTool(hwnd, model, model.buttons[index]);
  }
  return TRUE;
}

// A nonzero `save` stores the current buttons; zero loads a stored arrangement. If loading fails,
// the toolbar keeps its buttons and tools unchanged.
LRESULT SaveRestore(HWND hwnd, ToolbarModel& model, WPARAM save, LPARAM lParam) {
  auto* where = reinterpret_cast<const TBSAVEPARAMSA*>(lParam);
  if (where == nullptr) return FALSE;
  if (save) return SaveArrangement(*where, model.buttons);
  std::optional<std::vector<ToolbarButton>> saved = LoadArrangement(*where);
  if (!saved) return FALSE;
  ReplaceButtons(hwnd, model, RestoreArrangement(model.buttons, *saved));
  return TRUE;
}

// ---- Geometry ----

LRESULT ItemRect(HWND hwnd, const ToolbarModel& model, int index, RECT* rect) {
  // TB_GETRECT passes the result of IndexOf straight in, so -1 for an unknown id is caught here.
  // On failure, which includes a hidden button, the caller's rectangle isn't written.
  if (index < 0 || static_cast<size_t>(index) >= model.buttons.size() || rect == nullptr ||
      model.buttons[index].IsHidden()) {
    return FALSE;
  }
  *rect = LayOutButtons(model, StyleOf(hwnd))[index];
  return TRUE;
}

// The index of the shown item under (x, y), or -1.
int ItemAt(HWND hwnd, const ToolbarModel& model, LONG x, LONG y) {
  std::vector<RECT> rects = LayOutButtons(model, StyleOf(hwnd));
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[i];
    // Left and top belong to the rectangle, right and bottom don't, so neighbours never both claim
    // their shared edge: with items at 0 to 40 and 40 to 80, x = 40 hits the second. Separators
    // count as hits and callers must sort them out.
    if (!model.buttons[i].IsHidden() && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

LRESULT HitTest(HWND hwnd, const ToolbarModel& model, const POINT* point) {
  if (point == nullptr) return -1;
  int index = ItemAt(hwnd, model, point->x, point->y);
  if (index < 0) return -1;
  // A separator is reported by its negated index, so one at position 2 gives -2.
  return model.buttons[index].IsSeparator() ? -index : index;
}

// Adds up the widths and takes the greatest height: items of 50 by 22, 8 by 22 and 60 by 24 give
// 118 by 24. An empty toolbar gives 0 by 0.
LRESULT MaxSize(HWND hwnd, const ToolbarModel& model, SIZE* size) {
  if (size == nullptr) return FALSE;
  *size = SIZE{0, 0};
  for (const RECT& rect : LayOutButtons(model, StyleOf(hwnd))) {
    size->cx += rect.right - rect.left;
    size->cy = std::max(size->cy, rect.bottom - rect.top);
  }
  return TRUE;
}

// TB_AUTOSIZE: unless CCS_NORESIZE, as high as the buttons; without CCS_NOPARENTALIGN
// also as wide as the parent and at its top.
LRESULT AutoSize(HWND hwnd, const ToolbarModel& model) {
  DWORD style = StyleOf(hwnd);
  if ((style & CCS_NORESIZE) != 0) return 0;
  std::vector<RECT> rects = LayOutButtons(model, style);
  // Starting from the set button size gives a toolbar without buttons a height too.
  LONG height = model.buttonSize.cy;
  for (const RECT& rect : rects) height = std::max(height, rect.bottom - rect.top);
  RECT own{};
  GetClientRect(hwnd, &own);
  RECT parent{};
  if ((style & CCS_NOPARENTALIGN) == 0 && GetParent(hwnd) != nullptr &&
      GetClientRect(GetParent(hwnd), &parent)) {
    MoveWindow(hwnd, 0, 0, parent.right - parent.left, height, TRUE);
  } else {
    // Changes the height alone: the width stays that of the client area, and SWP_NOMOVE makes the
    // two zeros for the position irrelevant. A toolbar that has no parent comes here as well.
    SetWindowPos(hwnd, nullptr, 0, 0, own.right - own.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

// ---- Mouse ----

void SendDropDown(HWND hwnd, ToolbarModel& model, int index, const RECT& rect,
                  LRESULT* answer) {
  // Asks the notify window what to do with a click on a drop-down part and waits for the answer.
  // The structure lives on this stack, so the receiver may use it only during the call.
  NMTOOLBARA notify{};
  notify.hdr.hwndFrom = hwnd;
  notify.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  notify.hdr.code = TBN_DROPDOWN;
  // iItem carries the command id, not the button's position.
  notify.iItem = model.buttons[index].command;
  // The embedded record has this build's full size, whatever record size the caller announced for
  // its own messages.
  ButtonToRecord(model.buttons[index], sizeof(TBBUTTON), reinterpret_cast<BYTE*>(&notify.tbButton));
  notify.rcButton = rect;
  *answer = SendMessageA(NotifyWindow(hwnd, model), WM_NOTIFY, notify.hdr.idFrom,
                         reinterpret_cast<LPARAM>(&notify));
}

// Starts a click, which MouseUp completes. A press is remembered only for an enabled button that
// isn't a separator.
void MouseDown(HWND hwnd, LPARAM lParam) {
  ToolbarModel* model = ModelOf(hwnd);
  // Forgets any earlier press first, so each early return below leaves nothing for the next
  // release to act on.
  model->pressedIndex = -1;
  // These macros keep the sign, which matters for points left of or above the client area.
  LONG x = GET_X_LPARAM(lParam);
  int index = ItemAt(hwnd, *model, x, GET_Y_LPARAM(lParam));
  if (index < 0) return;
  const ToolbarButton& button = model->buttons[index];
  if (button.IsSeparator() || (button.state & TBSTATE_ENABLED) == 0) return;
  // Taken out now because `button` refers into the model's list and may dangle once the parent has
  // handled the drop-down notification.
  int command = button.command;
  RECT rect = LayOutButtons(*model, StyleOf(hwnd))[index];
  if (OnDropDownPart(*model, button, rect, x)) {
    LRESULT answer = TBDDRET_DEFAULT;
    SendDropDown(hwnd, *model, index, rect, &answer);
    // The parent may have changed or destroyed the toolbar meanwhile.
    model = IsWindow(hwnd) ? ModelOf(hwnd) : nullptr;
    // Only TBDDRET_TREATPRESSED goes on as an ordinary press. With another answer the drop-down
    // has dealt with the click, and the release sends no WM_COMMAND.
    if (model == nullptr || answer != TBDDRET_TREATPRESSED) return;
  }
  model->pressedIndex = index;
  // The command is stored beside the index so that MouseUp notices when a different button has
  // moved to that position in between.
  model->pressedCommand = command;
}

void MouseUp(HWND hwnd, LPARAM lParam) {
  ToolbarModel* model = ModelOf(hwnd);
  int pressed = model->pressedIndex;
  // Cleared before anything is sent, so a message handled during WM_COMMAND sees no press in
  // progress.
  model->pressedIndex = -1;
  // The release must fall on the button that was pressed; dragging off it cancels the click. A hit
  // also proves that the index still lies within the list.
  if (pressed < 0 || ItemAt(hwnd, *model, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) != pressed) {
    return;
  }
  ToolbarButton& button = model->buttons[pressed];
  // Buttons may have been inserted, deleted or disabled since the press, so both the id and the
  // state are checked again.
  if (button.command != model->pressedCommand || (button.state & TBSTATE_ENABLED) == 0) return;
  // The check flips before the parent is told, so a handler that queries the button sees the new
  // state.
  if ((button.style & BTNS_CHECK) != 0) button.state ^= TBSTATE_CHECKED;
  // This has to stay the last step: the handler may delete buttons or destroy the toolbar, after
  // which neither `button` nor `model` may be used.
  SendMessageA(NotifyWindow(hwnd, *model), WM_COMMAND,
               MAKEWPARAM(static_cast<WORD>(button.command), BN_CLICKED),
               reinterpret_cast<LPARAM>(hwnd));
}

// ---- Rendering: one line per button ----

void Render(HWND hwnd, const ToolbarModel& model, std::string* out) {
  // Appends to *out without clearing it first. A typical line is "[Login v] image=1 pressed",
  // where "v" marks either kind of drop-down button.
  for (const ToolbarButton& button : model.buttons) {
    std::string line;
    if (button.IsSeparator()) {
      line = "|";
    } else {
      bool dropDown = (button.style & (BTNS_DROPDOWN | BTNS_WHOLEDROPDOWN)) != 0;
      std::string state;
      // ToolbarProc has no case for this message, so the text stays empty, and the colon is left
      // out, unless something else answers it.
      SendMessageA(hwnd, TB_TK_GETSTATETEXT, button.command, reinterpret_cast<LPARAM>(&state));
      line = "[" + model.Label(button) + (dropDown ? " v" : "") + (state.empty() ? "" : ": " + state) + "]";
      line += " image=" + std::to_string(button.image);
      if (button.state & TBSTATE_PRESSED) line += " pressed";
      if (button.state & TBSTATE_CHECKED) line += " checked";
      if ((button.state & TBSTATE_ENABLED) == 0) line += " disabled";
      // Marks a button that has a label which isn't being shown; one without a label gets no mark.
      if (!model.LabelShown(button) && !model.Label(button).empty()) line += " nolabel";
    }
    // Hidden items keep their line, so line numbers match button positions.
    if (button.IsHidden()) line += " hidden";
    *out += line + "\n";
  }
}

// ---- Creation and destruction ----

LRESULT Create(HWND hwnd) {
  ToolbarModel* model = ModelOf(hwnd);
  // The style is looked at only here, so setting TBSTYLE_TOOLTIPS later creates no tool tip;
  // TB_SETTOOLTIPS can still supply one.
  if ((StyleOf(hwnd) & TBSTYLE_TOOLTIPS) != 0) {
    RegisterToolTipClass();
    model->tooltip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0,
                                     0, 0, hwnd, nullptr, nullptr, nullptr);
    // Ownership decides whether WM_DESTROY and TB_SETTOOLTIPS destroy the tool tip, so it is
    // claimed only when the creation succeeded.
    model->ownsTooltip = model->tooltip != nullptr;
  }
  return 0;
}

// Ties the model's life to the window's: WM_NCCREATE allocates it, WM_NCDESTROY deletes it, and
// the cases in between work on it. A case that returns has answered the message; one that breaks
// also passes it to DefWindowProcA.
LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ToolbarModel));
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }
  ToolbarModel* model = ModelOf(hwnd);
  // Messages can arrive before WM_NCCREATE, WM_GETMINMAXINFO for one, and they find no model yet.
  if (model == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      return Create(hwnd);
    case WM_DESTROY:
      // The tool tip is owned by the toolbar's top-level window, so it would outlive it.
      if (model->ownsTooltip && IsWindow(model->tooltip)) DestroyWindow(model->tooltip);
      // The model lives on until WM_NCDESTROY, so the handle is cleared to keep AddTool and
      // RemoveTool from using a window that is gone.
      model->tooltip = nullptr;
      break;
    case WM_NCDESTROY:
      delete model;
      // Clearing the slot makes ModelOf return null from here on instead of a deleted model.
      SetWindowLongPtrA(hwnd, 0, 0);
      break;
    case WM_SETFONT:
      // Only the handle is stored. Zero is accepted, and PaintToolbar then falls back to the
      // default GUI font.
      model->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(model->font);
    case WM_LBUTTONDOWN:
      MouseDown(hwnd, lParam);
      return 0;
    case WM_LBUTTONUP:
      MouseUp(hwnd, lParam);
      return 0;
    case WM_NOTIFY: {
      // The tool tip's text requests go on to the toolbar's parent, as they are.
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      // Checking the sender limits this to the toolbar's current tool tip; other notifications get
      // the default handling.
      if (header != nullptr && header->hwndFrom == model->tooltip &&
          header->code == TTN_GETDISPINFOA) {
        return SendMessageA(NotifyWindow(hwnd, *model), WM_NOTIFY, wParam, lParam);
      }
      break;
    }
    case WM_TK_RENDERTEXT:
      if (lParam != 0) Render(hwnd, *model, reinterpret_cast<std::string*>(lParam));
      return 0;
    case WM_PAINT:
      PaintToolbar(hwnd, *model);
      return 0;

    case TB_BUTTONSTRUCTSIZE:
      // The 20-byte records of the 32-bit original, or this build's records (or larger).
      if (wParam == sizeof(TBBUTTON32) || wParam >= sizeof(TBBUTTON)) {
        // This size governs how records are read by the two insert messages and written by
        // TB_GETBUTTON. Other sizes are ignored and the earlier value stays.
        model->structSize = static_cast<UINT>(wParam);
      }
      return 0;
    case TB_ADDBUTTONSA:
      return InsertButtons(hwnd, *model, model->buttons.size(),
                           reinterpret_cast<const BYTE*>(lParam), wParam);
    case TB_INSERTBUTTONA:
      return InsertButtons(hwnd, *model, wParam, reinterpret_cast<const BYTE*>(lParam), 1);
    case TB_DELETEBUTTON:
      return DeleteButton(hwnd, *model, wParam);
    case TB_BUTTONCOUNT:
      return static_cast<LRESULT>(model->buttons.size());
    case TB_GETBUTTON:
      if (wParam >= model->buttons.size() || lParam == 0) return FALSE;
      // The caller's buffer must have room for a record of the size last accepted by
      // TB_BUTTONSTRUCTSIZE.
      ButtonToRecord(model->buttons[wParam], model->structSize, reinterpret_cast<BYTE*>(lParam));
      return TRUE;
    case TB_COMMANDTOINDEX:
      return model->IndexOf(static_cast<int>(wParam));
    case TB_GETBUTTONINFOA:
      return GetButtonInfo(hwnd, *model, wParam, reinterpret_cast<TBBUTTONINFOA*>(lParam));
    case TB_SETBUTTONINFOA:
      return SetButtonInfo(hwnd, *model, wParam, reinterpret_cast<const TBBUTTONINFOA*>(lParam));
    case TB_GETBUTTONTEXTA: {
      int index = model->IndexOf(static_cast<int>(wParam));
      if (index < 0) return -1;
      std::string label = model->Label(model->buttons[index]);
      // The message carries no buffer size, so the caller must provide the length plus one. It can
      // pass a null lParam first to learn the length: "Login" returns 5 and needs 6 bytes.
      if (lParam != 0) CopyText(label, reinterpret_cast<LPSTR>(lParam), label.size() + 1);
      return static_cast<LRESULT>(label.size());
    }

    case TB_SETSTATE: {
      int index = model->IndexOf(static_cast<int>(wParam));
      if (index < 0) return FALSE;
      // Replaces all the state bits at once, unlike the messages below that change a single bit.
      model->buttons[index].state = static_cast<BYTE>(LOWORD(lParam));
      return TRUE;
    }
    case TB_GETSTATE: {
      int index = model->IndexOf(static_cast<int>(wParam));
      // State 0 is valid, for a disabled button, so an unknown id is reported as -1.
      return index < 0 ? -1 : model->buttons[index].state;
    }
    case TB_ENABLEBUTTON:
      // In this message and the three after it, a nonzero low word of lParam sets the bit and zero
      // clears it.
      return SetStateBit(*model, wParam, TBSTATE_ENABLED, LOWORD(lParam) != 0);
    case TB_CHECKBUTTON:
      return SetStateBit(*model, wParam, TBSTATE_CHECKED, LOWORD(lParam) != 0);
    case TB_PRESSBUTTON:
      return SetStateBit(*model, wParam, TBSTATE_PRESSED, LOWORD(lParam) != 0);
    case TB_HIDEBUTTON:
      return SetStateBit(*model, wParam, TBSTATE_HIDDEN, LOWORD(lParam) != 0);
    case TB_ISBUTTONENABLED:
      return StateBitIsSet(*model, wParam, TBSTATE_ENABLED);
    case TB_ISBUTTONCHECKED:
      return StateBitIsSet(*model, wParam, TBSTATE_CHECKED);
    case TB_ISBUTTONPRESSED:
      return StateBitIsSet(*model, wParam, TBSTATE_PRESSED);
    case TB_ISBUTTONHIDDEN:
      return StateBitIsSet(*model, wParam, TBSTATE_HIDDEN);

    case TB_ADDSTRINGA:
      return AddStrings(*model, wParam, lParam);
    // The previous list is handed back and not destroyed here, so it remains the caller's to free.
    case TB_SETIMAGELIST: {
      HIMAGELIST old = model->imageList;
      model->imageList = reinterpret_cast<HIMAGELIST>(lParam);
      int cx = 0;
      int cy = 0;
      // Takes over the picture size of the new list; if none can be read, the earlier size stays.
      if (ImageList_GetIconSize(model->imageList, &cx, &cy)) model->bitmapSize = SIZE{cx, cy};
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_GETIMAGELIST:
      return reinterpret_cast<LRESULT>(model->imageList);
    case TB_SETBITMAPSIZE:
      // The low word is the width and the high word the height, as in the button size and padding
      // messages.
      model->bitmapSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      return TRUE;
    case TB_SETBUTTONSIZE:
      model->buttonSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      return TRUE;
    case TB_GETBUTTONSIZE: {
      // The height reported is at least the set one and grows to the tallest laid-out button; the
      // width is the set one.
      SIZE size = model->buttonSize;
      for (const RECT& rect : LayOutButtons(*model, StyleOf(hwnd))) {
        size.cy = std::max(size.cy, rect.bottom - rect.top);
      }
      return MAKELONG(size.cx, size.cy);
    }
    case TB_SETPADDING: {
      LRESULT old = MAKELONG(model->padding.cx, model->padding.cy);
      // The old padding was packed into `old` beforehand, because the message returns the previous
      // value.
      model->padding = SIZE{LOWORD(lParam), HIWORD(lParam)};
      return old;
    }
    case TB_GETPADDING:
      return MAKELONG(model->padding.cx, model->padding.cy);
    case TB_SETEXTENDEDSTYLE: {
      LRESULT old = model->extendedStyle;
      model->extendedStyle = static_cast<DWORD>(lParam);
      return old;
    }
    case TB_GETEXTENDEDSTYLE:
      return model->extendedStyle;
    case TB_SETSTYLE:
      SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<DWORD>(lParam)));
      return 0;
    case TB_GETSTYLE:
      return StyleOf(hwnd);

    case TB_GETITEMRECT:
      return ItemRect(hwnd, *model, static_cast<int>(wParam), reinterpret_cast<RECT*>(lParam));
    case TB_GETRECT:
      return ItemRect(hwnd, *model, model->IndexOf(static_cast<int>(wParam)),
                      reinterpret_cast<RECT*>(lParam));
    case TB_GETMAXSIZE:
      return MaxSize(hwnd, *model, reinterpret_cast<SIZE*>(lParam));
    case TB_HITTEST:
      return HitTest(hwnd, *model, reinterpret_cast<const POINT*>(lParam));
    case TB_AUTOSIZE:
      return AutoSize(hwnd, *model);

    case TB_GETTOOLTIPS:
      return reinterpret_cast<LRESULT>(model->tooltip);
    case TB_SETTOOLTIPS:
      // Setting the same tool tip again must stop here, or an owned one would be destroyed and
      // then kept as the current one.
      if (reinterpret_cast<HWND>(wParam) == model->tooltip) return 0;
      if (model->ownsTooltip && IsWindow(model->tooltip)) DestroyWindow(model->tooltip);
      // A tool tip passed in belongs to the caller, so the toolbar won't destroy it.
      model->ownsTooltip = false;
      model->tooltip = reinterpret_cast<HWND>(wParam);
      // The new tool tip knows nothing of the existing buttons, so they are all registered with
      // it. With a null handle AddTool does nothing.
      for (const ToolbarButton& button : model->buttons) AddTool(hwnd, *model, button);
      return 0;
    case TB_SETPARENT: {
      // Taken before the change, so the caller gets the window that really received the
      // notifications, which is the parent if none was set. A zero wParam returns to the parent.
      HWND old = NotifyWindow(hwnd, *model);
      model->notifyWindow = reinterpret_cast<HWND>(wParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case TB_SAVERESTOREA:
      return SaveRestore(hwnd, *model, wParam, lParam);
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Registers the window class that TOOLBARCLASSNAMEA names; it has to run before the first toolbar
// is created.
void RegisterToolbarClass() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = ToolbarProc;
  // Reserves the zeroed space for the model pointer that ModelOf reads at offset 0.
  wc.cbWndExtra = sizeof(ToolbarModel*);
  wc.lpszClassName = TOOLBARCLASSNAMEA;
  RegisterClassExA(&wc);  // a second registration fails harmlessly
}
