/*
 * Implements push buttons, check boxes, radio buttons and group boxes with one window procedure
 * that tells them apart by the type bits of the window style. Each window has a ButtonModel, made
 * at WM_CREATE and destroyed at WM_NCDESTROY, that holds its check, press and focus state. A press
 * of the mouse or the space bar sets the pushed state; the release clears it and goes through
 * Click, which updates the check before it reports BN_CLICKED. Painting and the text form only
 * read the model and the style.
 */
#include "platform/win/dialogs/button.h"

#include <string>

#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/control_paint.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/shell/draw_controls.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

constexpr char kModel[] = "tk.button";

// The check is BST_UNCHECKED (0), BST_CHECKED (1) or BST_INDETERMINATE (2); BM_SETCHECK keeps it
// in that range. A press lasts until its release or the loss of focus.
struct ButtonModel {
  WPARAM check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
};

// The type is a number in the low bits, not a set of flags, so it is compared for equality. It is
// read afresh each time, which lets BM_SETSTYLE take effect at once.
DWORD ButtonType(HWND hwnd) {
  return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsRadio(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }
bool IsPush(DWORD type) { return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON; }

bool HasStyle(HWND hwnd, DWORD style) {
  return (static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & style) != 0;
}

// Clears the other automatic radio buttons of `hwnd`'s group.
void ClearRadioGroup(HWND hwnd) {
  // A group runs from a control with WS_GROUP up to the next one that has it. For siblings A
  // (group), B, C, D (group) and a click on C, the walk goes back to A, then clears A and B, skips
  // C and stops at D. Without any WS_GROUP before it, the group starts at the first sibling.
  HWND first = hwnd;
  while (!HasStyle(first, WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (previous == nullptr) break;
    first = previous;
  }
  for (HWND sibling = first; sibling != nullptr; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && HasStyle(sibling, WS_GROUP)) break;
    if (sibling == hwnd) continue;
    // Asking for the dialog code recognises radio buttons without knowing the sibling's class;
    // manual ones are cleared as well.
    if (SendMessageA(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
      SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

void Click(HWND hwnd, ButtonModel* model) {
  switch (ButtonType(hwnd)) {
    case BS_AUTOCHECKBOX:
      SendMessageA(hwnd, BM_SETCHECK, model->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
      break;
    case BS_AUTO3STATE:
      // Cycles unchecked, checked, indeterminate: 0, 1, 2 and back to 0.
      SendMessageA(hwnd, BM_SETCHECK, (model->check + 1) % 3, 0);
      break;
    case BS_AUTORADIOBUTTON:
      SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
      ClearRadioGroup(hwnd);
      break;
    // The types without "AUTO" keep their check; changing it is up to whoever receives the
    // notification.
    default:
      break;
  }
  // Comes last so that the receiver already sees the new check. It may also destroy the window and
  // the model with it, so the model must not be used after this call.
  tkdlg::NotifyCommand(hwnd, BN_CLICKED);
}

void Render(HWND hwnd, ButtonModel* model, std::string* out) {
  DWORD type = ButtonType(hwnd);
  std::string text = tkdlg::Quoted(tkdlg::WindowText(hwnd));
  std::string id = " id=" + std::to_string(GetDlgCtrlID(hwnd));
  std::string line;
  if (IsPush(type)) {
    line = "[Button " + text + id + "]";
  } else if (type == BS_GROUPBOX) {
    line = "Group " + text;
  } else if (IsRadio(type)) {
    line = std::string(model->check == BST_CHECKED ? "(o) " : "( ) ") + text + id;
  } else {
    const char* mark = model->check == BST_CHECKED ? "[x] " : model->check == BST_INDETERMINATE ? "[-] " : "[ ] ";
    line = mark + text + id;
  }
  if (!IsWindowEnabled(hwnd)) line += " (disabled)";
  *out += line + "\n";
}

// The side of the box of a check box or radio button.
constexpr LONG kMarkSize = 13;
// The gap between that box and the label.
constexpr LONG kLabelGap = 4;

void PaintPush(HWND hwnd, const ButtonModel& model, HDC dc, RECT face) {
  const bool pushed = model.pushed;
  if (ButtonType(hwnd) == BS_DEFPUSHBUTTON || (model.focused && !pushed)) {
    // The default button wears a dark frame around its face.
    FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
    // Keeps the frame just drawn from being covered by the face.
    InflateRect(&face, -1, -1);
  }
  DrawFrameControl(dc, &face, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0) |
                       (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
  RECT label = face;
  InflateRect(&label, -2, -2);
  // The label moves with the face when it is pressed in.
  if (pushed) OffsetRect(&label, 1, 1);
  SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  tkdlg::DrawControlText(dc, hwnd, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintMarked(HWND hwnd, const ButtonModel& model, HDC dc, const RECT& client) {
  const DWORD type = ButtonType(hwnd);
  // Centres the box vertically: in a client area 21 high, (21 - 13) / 2 puts its top 4 below the
  // client's.
  const LONG top = client.top + (client.bottom - client.top - kMarkSize) / 2;
  RECT box{client.left, top, client.left + kMarkSize, top + kMarkSize};
  UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
  // Indeterminate counts as checked here too; the inactive state added below tells the two apart.
  if (model.check != BST_UNCHECKED) state |= DFCS_CHECKED;
  // Indeterminate: the mark in grey on grey.
  if (model.check == BST_INDETERMINATE || !IsWindowEnabled(hwnd)) state |= DFCS_INACTIVE;
  if (model.pushed) state |= DFCS_PUSHED;
  DrawFrameControl(dc, &box, DFC_BUTTON, state);
  RECT label{box.right + kLabelGap, client.top, client.right, client.bottom};
  tkdlg::DrawControlText(dc, hwnd, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
}

void PaintGroup(HWND hwnd, HDC dc, const RECT& client) {
  const std::string text = tkdlg::WindowText(hwnd);
  const SIZE label = MeasureText(tkdlg::ControlFont(hwnd), text);
  // The top line runs through the middle of the label's height: a label 16 high puts it 8 down.
  RECT frame{client.left, client.top + label.cy / 2, client.right, client.bottom};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  if (text.empty()) return;
  // The label interrupts the frame's top line.
  RECT behind{client.left + 6, client.top, client.left + 10 + label.cx, client.top + label.cy};
  // Wipes out the line behind the label with 2 pixels to spare on either side: the strip starts at
  // 6, the text at 8, and the strip ends at 10 plus the text's width.
  FillRect(dc, &behind, GetSysColorBrush(COLOR_BTNFACE));
  RECT at{behind.left + 2, behind.top, behind.right, behind.bottom};
  tkdlg::DrawControlText(dc, hwnd, at, DT_LEFT | DT_SINGLELINE);
}

void Paint(HWND hwnd, const ButtonModel& model) {
  tkdlg::PaintControl(hwnd, [&](HDC dc, const RECT& client) {
    const DWORD type = ButtonType(hwnd);
    if (IsPush(type)) {
      PaintPush(hwnd, model, dc, client);
    } else if (type == BS_GROUPBOX) {
      PaintGroup(hwnd, dc, client);
    } else {
      PaintMarked(hwnd, model, dc, client);
    }
  });
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Messages such as WM_NCCREATE arrive before WM_CREATE has made the model, hence the null checks
  // below.
  ButtonModel* model = tkdlg::GetModel<ButtonModel>(hwnd, kModel);
  if (LRESULT answer; tkdlg::HandleFontMessage(hwnd, message, wparam, &answer)) return answer;
  switch (message) {
    case WM_CREATE:
      tkdlg::CreateModel<ButtonModel>(hwnd, kModel);
      return 0;
    case WM_NCDESTROY:
      tkdlg::DestroyModel<ButtonModel>(hwnd, kModel);
      break;
    case WM_GETDLGCODE: {
      DWORD type = ButtonType(hwnd);
      if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      // ClearRadioGroup depends on this flag to find the buttons it must clear.
      if (IsRadio(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      if (type == BS_GROUPBOX) return DLGC_STATIC;
      return DLGC_BUTTON;
    }
    case BM_GETCHECK:
      return model ? static_cast<LRESULT>(model->check) : 0;
    case BM_SETCHECK: {
      DWORD type = ButtonType(hwnd);
      if (model == nullptr || IsPush(type) || type == BS_GROUPBOX) return 0;
      WPARAM check = wparam;
      // A button with two states takes indeterminate as checked, and a value above 2 becomes
      // checked for all types.
      if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) check = BST_CHECKED;
      model->check = check > BST_INDETERMINATE ? BST_CHECKED : check;
      return 0;
    }
    case BM_GETSTATE:
      if (model == nullptr) return 0;
      // The check fills the low two bits and the flags lie above it: checked with focus gives 1 |
      // 8 = 9.
      return static_cast<LRESULT>(model->check) | (model->pushed ? BST_PUSHED : 0) |
             (model->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      if (model) model->pushed = wparam != 0;
      return 0;
    case BM_SETSTYLE: {
      LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
      // Replaces only the low word, which holds the button styles; the WS_ bits such as WS_VISIBLE
      // and WS_GROUP stay.
      style = (style & ~static_cast<LONG_PTR>(0xFFFF)) | static_cast<LONG_PTR>(wparam & 0xFFFF);
      SetWindowLongPtrA(hwnd, GWL_STYLE, style);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(hwnd)) return 0;
      // Takes the same path as a real click, so focus, check and notification follow from the two
      // mouse messages.
      SendMessageA(hwnd, WM_LBUTTONDOWN, 0, 0);
      SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
      return 0;
    case WM_LBUTTONDOWN:
      if (ButtonType(hwnd) == BS_GROUPBOX || model == nullptr) return 0;
      if (GetFocus() != hwnd) SetFocus(hwnd);
      model->pushed = true;
      return 0;
    case WM_LBUTTONUP:
      // A release counts only after a press that is still in force.
      if (model == nullptr || !model->pushed) return 0;
      model->pushed = false;
      Click(hwnd, model);
      return 0;
    case WM_KEYDOWN:
      if (wparam == VK_SPACE && model != nullptr) model->pushed = true;
      return 0;
    case WM_KEYUP:
      if (wparam == VK_SPACE && model != nullptr && model->pushed) {
        model->pushed = false;
        Click(hwnd, model);
      }
      return 0;
    case WM_SETFOCUS:
      if (model) model->focused = true;
      return 0;
    case WM_KILLFOCUS:
      if (model) {
        model->focused = false;
        // Losing the focus cancels a press, so the release that follows does not click.
        model->pushed = false;
      }
      return 0;
    case WM_TK_RENDERTEXT:
      if (model && lparam) Render(hwnd, model, reinterpret_cast<std::string*>(lparam));
      return 0;
    case WM_PAINT:
      // Without a model the default procedure handles the paint.
      if (model == nullptr) break;
      Paint(hwnd, *model);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace tkdlg {
WNDPROC ButtonWindowProc() { return ButtonProc; }
}  // namespace tkdlg
