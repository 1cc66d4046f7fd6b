/*
 * Turns link markup into shown text plus a list of character ranges, and answers the control's
 * messages from that model. WM_CREATE makes the model and parses the window name, WM_SETTEXT
 * parses again and WM_NCDESTROY drops the model. Clicks and LM_HITTEST points are mapped to a link
 * through the character ranges, and painting walks the same ranges. A click or Enter hands the
 * link's data to the parent in an NMLINK.
 */
#include "platform/win/dialogs/sys_link.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/dialogs/control_classes.h"
#include "platform/win/dialogs/control_paint.h"
#include "platform/win/dialogs/control_util.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/shell/text_measure.h"
#include "platform/win/window.h"

namespace {

// Creating, fetching and destroying the model must all use this same key.
constexpr char kModel[] = "tk.syslink";
// Each character is this wide for hit tests: the dialog base unit of an 8-point font.
constexpr int kCharWidth = 6;

struct Link {
  std::string id, url, text;
  // Half-open range, counted in the units SplitCharacters yields and not in bytes, so it must not
  // be used to index the shown string directly.
  size_t begin = 0, end = 0;  // characters of the shown text
  UINT state = LIS_ENABLED;
};

struct LinkModel {
  std::string shown;  // the text without markup
  std::vector<Link> links;
  // Index into links. It is 0 even when there are no links, so it has to be checked against the
  // list size before use.
  int focused = 0;
};

// The value of attribute `name` in the inside of an <a ...> tag.
std::string Attribute(const std::string& tag, const std::string& name) {
  size_t at = tag.find(name + "=");
  if (at == std::string::npos) return {};
  at += name.size() + 1;
  if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
    char quote = tag[at];
    // A quoted value runs to the next quote of the same kind, so blanks may stand in it; without a
    // closing quote it runs to the end of the tag.
    size_t close = tag.find(quote, at + 1);
    return tag.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
  }
  // An unquoted value ends at the first blank: id=a href=b gives a for id.
  size_t close = tag.find_first_of(" \t>", at);
  return tag.substr(at, close == std::string::npos ? std::string::npos : close - at);
}

// Replaces the whole model content, so link indexes from before the call no longer apply. If the
// word docs is the link in the shown text "See docs now", that link gets begin 4 and end 8.
void Parse(LinkModel* m, const std::string& markup) {
  m->shown.clear();
  m->links.clear();
  size_t chars = 0;
  auto append = [&](std::string_view text) {
    m->shown += text;
    chars += tkdlg::SplitCharacters(text).size();
  };
  size_t i = 0;
  while (i < markup.size()) {
    size_t open = markup.find("<a", i);
    // A tag whose name merely starts with an a, such as abbr, is not a link. Its first two
    // characters are shown as they stand and the search goes on behind them, which also keeps the
    // loop moving forward.
    if (open == std::string::npos || (open + 2 < markup.size() && markup[open + 2] != '>' && markup[open + 2] != ' ')) {
      size_t next = open == std::string::npos ? markup.size() : open + 2;
      append(std::string_view(markup).substr(i, next - i));
      i = next;
      continue;
    }
    size_t tag_end = markup.find('>', open);
    size_t close = tag_end == std::string::npos ? std::string::npos : markup.find("</a>", tag_end);
    // A link that is never closed makes no entry: everything from i on, the tag included, becomes
    // plain text.
    if (close == std::string::npos) {
      append(std::string_view(markup).substr(i));
      break;
    }
    append(std::string_view(markup).substr(i, open - i));
    std::string tag = markup.substr(open + 2, tag_end - open - 2);
    Link link;
    link.id = Attribute(tag, "id");
    link.url = Attribute(tag, "href");
    link.text = markup.substr(tag_end + 1, close - tag_end - 1);
    // Taken after the text before the link was appended and before the link's own text is, since
    // append moves chars on.
    link.begin = chars;
    append(link.text);
    link.end = chars;
    m->links.push_back(std::move(link));
    // Skips the four characters of the end tag.
    i = close + 4;
  }
}

void FillItem(const Link& link, int index, LITEM* item) {
  // Overwrites the caller's mask: every field is filled, whichever ones were asked for.
  item->mask = LIF_ITEMINDEX | LIF_STATE | LIF_ITEMID | LIF_URL;
  item->iLink = index;
  item->state = link.state;
  item->stateMask = LIS_FOCUSED | LIS_ENABLED | LIS_VISITED;
  tkdlg::CopyTextOut(link.id, item->szID, sizeof(item->szID));
  tkdlg::CopyTextOut(link.url, item->szUrl, sizeof(item->szUrl));
}

// The index must be valid, as it is not checked here; the callers test it against the list first.
void Notify(HWND hwnd, const LinkModel& m, int index, UINT code) {
  NMLINK notify{};
  FillItem(m.links[static_cast<size_t>(index)], index, &notify.item);
  tkdlg::NotifyParent(hwnd, &notify.hdr, code);
}

int LinkAt(const LinkModel& m, int x) {
  // Tested before the division because C++ rounds towards zero: -3 / 6 is 0 and would count as the
  // first character.
  if (x < 0) return -1;
  size_t at = static_cast<size_t>(x / kCharWidth);
  for (size_t i = 0; i < m.links.size(); ++i) {
    // A link with begin 4 and end 8 is hit by x from 24 to 47, as 47 / 6 is 7 and 48 / 6 is 8.
    if (at >= m.links[i].begin && at < m.links[i].end) return static_cast<int>(i);
  }
  return -1;
}

void Render(HWND hwnd, const LinkModel& m, std::string* out) {
  std::string line = "[Link " + tkdlg::Quoted(m.shown);
  for (const Link& link : m.links) line += " <" + link.text + (link.url.empty() ? "" : " -> " + link.url) + ">";
  *out += line + "]\n";
}

// The shown text on one line, each link underlined in the hot-tracking colour (grey
// text for the whole control when disabled).
void Paint(HWND hwnd, const LinkModel& m) {
  tkdlg::PaintControl(hwnd, [&](HDC dc, const RECT& client) {
    HFONT font = tkdlg::ControlFont(hwnd);
    // The link font is the control's own font with just the underline switched on, so it has to be
    // built anew for each paint, after the font is known.
    LOGFONTA underlined{};
    GetObjectA(font, sizeof(underlined), &underlined);
    underlined.lfUnderline = TRUE;
    HFONT link_font = CreateFontIndirectA(&underlined);
    // Split the same way as in Parse, so begin and end of a link are indexes into this list.
    const std::vector<std::string> chars = tkdlg::SplitCharacters(m.shown);
    const bool enabled = IsWindowEnabled(hwnd);
    const COLORREF plain = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    LONG x = client.left;
    size_t at = 0;
    // Runs of plain text and of links, in order.
    auto run = [&](size_t end, bool link) {
      std::string text;
      // The position is shared by all runs: each one starts where the last ended, and a run with
      // nothing left to show draws an empty string.
      for (; at < end && at < chars.size(); ++at) text += chars[at];
      HFONT run_font = link ? link_font : font;
      SelectObject(dc, run_font);
      SetTextColor(dc, link && enabled ? GetSysColor(COLOR_HOTLIGHT) : plain);
      TextOutA(dc, x, client.top, text.c_str(), static_cast<int>(text.size()));
      x += MeasureText(run_font, text).cx;
    };
    for (const Link& link : m.links) {
      run(link.begin, false);
      run(link.end, true);
    }
    run(chars.size(), false);
    // The link font must be out of the device context before it is deleted, as GDI objects are not
    // to be deleted while selected.
    SelectObject(dc, font);
    DeleteObject(link_font);
  });
}

LRESULT CALLBACK LinkProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  LinkModel* m = tkdlg::GetModel<LinkModel>(hwnd, kModel);
  // Messages can arrive before WM_CREATE and after WM_NCDESTROY, when there is no model to work
  // on.
  if (m == nullptr && message != WM_CREATE) return DefWindowProcA(hwnd, message, wparam, lparam);
  if (LRESULT answer; tkdlg::HandleFontMessage(hwnd, message, wparam, &answer)) return answer;
  switch (message) {
    case WM_CREATE: {
      m = tkdlg::CreateModel<LinkModel>(hwnd, kModel);
      const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lparam);
      if (create != nullptr && create->lpszName != nullptr) Parse(m, create->lpszName);
      return 0;
    }
    case WM_NCDESTROY:
      tkdlg::DestroyModel<LinkModel>(hwnd, kModel);
      break;
    case WM_SETTEXT:
      Parse(m, lparam ? reinterpret_cast<const char*>(lparam) : "");
      // The old index could lie beyond the end of the new list.
      m->focused = 0;
      break;  // DefWindowProcA keeps the markup as the window text
    case WM_LBUTTONUP: {
      int index = LinkAt(*m, GET_X_LPARAM(lparam));
      // A link without LIS_ENABLED swallows the click: nothing is sent and the focused link stays.
      if (index >= 0 && (m->links[static_cast<size_t>(index)].state & LIS_ENABLED)) {
        m->focused = index;
        Notify(hwnd, *m, index, NM_CLICK);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_RETURN && m->focused < static_cast<int>(m->links.size())) Notify(hwnd, *m, m->focused, NM_RETURN);
      return 0;
    case WM_GETDLGCODE: {
      const MSG* msg = reinterpret_cast<const MSG*>(lparam);
      // Asks the dialog for the Enter key only, and only when there is a link to follow; otherwise
      // Enter keeps its usual meaning in the dialog.
      bool enter = msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
      return enter && !m->links.empty() ? DLGC_WANTMESSAGE : 0;
    }
    case LM_GETITEM:
    case LM_SETITEM: {
      auto* item = reinterpret_cast<LITEM*>(lparam);
      // Links are found by index alone, so a request without LIF_ITEMINDEX is refused even if it
      // carries an id.
      if (item == nullptr || !(item->mask & LIF_ITEMINDEX) || item->iLink < 0 ||
          item->iLink >= static_cast<int>(m->links.size())) {
        return FALSE;
      }
      Link& link = m->links[static_cast<size_t>(item->iLink)];
      if (message == LM_GETITEM) {
        FillItem(link, item->iLink, item);
      } else {
        // Only the bits in stateMask change: with state 2 (enabled), a mask and value of 4
        // (visited) give 6.
        if (item->mask & LIF_STATE) link.state = (link.state & ~item->stateMask) | (item->state & item->stateMask);
        if (item->mask & LIF_ITEMID) link.id = item->szID;
        if (item->mask & LIF_URL) link.url = item->szUrl;
      }
      return TRUE;
    }
    case LM_HITTEST: {
      auto* info = reinterpret_cast<LHITTESTINFO*>(lparam);
      if (info == nullptr) return FALSE;
      int index = LinkAt(*m, info->pt.x);
      if (index < 0) return FALSE;
      FillItem(m->links[static_cast<size_t>(index)], index, &info->item);
      return TRUE;
    }
    case WM_TK_RENDERTEXT:
      if (lparam) Render(hwnd, *m, reinterpret_cast<std::string*>(lparam));
      return 0;
    case WM_PAINT:
      Paint(hwnd, *m);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

namespace tkdlg {
WNDPROC SysLinkWindowProc() { return LinkProc; }
}  // namespace tkdlg
