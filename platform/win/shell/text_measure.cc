/*
 * Measures and draws text for device contexts on top of tktext, which supplies sizes, line metrics
 * and glyphs. Measuring resolves a font handle to a LOGFONTA first; drawing runs inside
 * tkgdi::DrawWithDc, whose callback gets a view with the cairo context, font and colours.
 * DrawTextA splits the text into ShownLines, measures them all, and only then places them, because
 * alignment needs the total height. DrawTextA and TextOutA share DrawLine, so both paint a line
 * the same way.
 */
#include "platform/win/shell/text_measure.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/text_layout.h"
#include "platform/win/window.h"

namespace {

// A null handle, a deleted font or an object of another kind fails the size check, and
// DEFAULT_GUI_FONT is described instead, so callers need no fallback of their own.
LOGFONTA FontDescription(HGDIOBJ font) {
  LOGFONTA description{};
  if (font == nullptr || GetObjectA(font, sizeof(description), &description) != sizeof(description)) {
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
  }
  return description;
}

// The font selected into `dc`, or false after setting the error for a bad `dc`.
bool DcFont(HDC dc, LOGFONTA* font) {
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_FONT);
  if (selected == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *font = FontDescription(selected);
  return true;
}

// A line as shown: mnemonic marks removed, and where the underlined character is.
struct ShownLine {
  std::string text;
  size_t mnemonic = std::string::npos;  // byte offset in `text`
};

// Drops each "&" that has a character after it and keeps that character. "&File" gives "File" with
// mnemonic 0; "Save && Fill" gives "Save & Fill" with none. Only the first mark sets the mnemonic,
// and a final "&" stays as text.
ShownLine WithoutPrefixes(std::string_view line) {
  ShownLine shown;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '&' && i + 1 < line.size()) {
      ++i;
      if (line[i] != '&' && shown.mnemonic == std::string::npos) shown.mnemonic = shown.text.size();
    }
    shown.text += line[i];
  }
  return shown;
}

// The result has at least one line: empty text gives one empty line, and "last\n" gives "last" and
// an empty line, which counts towards the height.
std::vector<ShownLine> SplitLines(std::string_view all, UINT format) {
  std::vector<ShownLine> lines;
  size_t start = 0;
  while (true) {
    size_t end = (format & DT_SINGLELINE) ? std::string_view::npos : all.find('\n', start);
    std::string_view line = all.substr(start, end == std::string_view::npos ? end : end - start);
    // A "\r" goes only when a "\n" follows it; one at the very end of the text stays in the line.
    if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) {
      line.remove_suffix(1);
    }
    lines.push_back((format & DT_NOPREFIX) ? ShownLine{std::string(line)} : WithoutPrefixes(line));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The length of the UTF-8 sequence that starts at `text[at]`.
size_t SequenceLength(const std::string& text, size_t at) {
  // Bytes of the form 10xxxxxx continue a sequence: for C3 A9 at 0, `end` stops at 2.
  size_t end = at + 1;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  return end - at;
}

void DrawLine(const tkgdi::DcView& view, const ShownLine& line, double x, double y, const SIZE& size) {
  cairo_t* cr = view.cr;
  if (view.bk_mode == OPAQUE) {
    tkgdi::SetColor(cr, view.bk_color);
    cairo_rectangle(cr, x, y, size.cx, size.cy);
    cairo_fill(cr);
  }
  tkgdi::SetColor(cr, view.text_color);
  tktext::Draw(cr, view.font, line.text, x, y);
  if (line.mnemonic != std::string::npos) {
    // The underline starts where the text before the mnemonic ends. With the fixed measure at
    // height 11, "Save &As" has its mnemonic at byte 5, so `before` is 4 * 6 + 3 = 27 and `width`
    // is 6; the bar lies 12 pixels below y.
    const LONG before = tktext::Measure(view.font, std::string_view(line.text).substr(0, line.mnemonic)).cx;
    const LONG width =
        tktext::Measure(view.font, line.text.substr(line.mnemonic, SequenceLength(line.text, line.mnemonic))).cx;
    const LONG baseline = tktext::Metrics(view.font).ascent;
    cairo_rectangle(cr, x + before, y + baseline + 1, width, 1);
    cairo_fill(cr);
  }
}

}  // namespace

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size) {
  if (count < 0 || size == nullptr || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LOGFONTA font;
  if (!DcFont(dc, &font)) return FALSE;
  *size = tktext::Measure(font, std::string_view(text == nullptr ? "" : text, count));
  return TRUE;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
  if (metrics == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  LOGFONTA font;
  if (!DcFont(dc, &font)) return FALSE;
  const tktext::LineMetrics line = tktext::Metrics(font);
  *metrics = TEXTMETRICA{};
  metrics->tmAscent = line.ascent;
  metrics->tmDescent = line.descent;
  metrics->tmHeight = line.ascent + line.descent;
  metrics->tmInternalLeading = line.descent;
  metrics->tmAveCharWidth = line.average_width;
  metrics->tmMaxCharWidth = line.max_width;
  metrics->tmWeight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : font.lfWeight;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0x7E;
  metrics->tmDefaultChar = '?';
  metrics->tmBreakChar = ' ';
  metrics->tmItalic = font.lfItalic;
  metrics->tmUnderlined = font.lfUnderline;
  metrics->tmStruckOut = font.lfStrikeOut;
  metrics->tmPitchAndFamily = font.lfPitchAndFamily;
  metrics->tmCharSet = font.lfCharSet;
  return TRUE;
}

int DrawTextA(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) {
  if (text == nullptr || rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LOGFONTA font;
  if (!DcFont(dc, &font)) return 0;
  // Any negative count means up to the NUL; other counts must not exceed the readable bytes.
  std::string_view all(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
  const std::vector<ShownLine> lines = SplitLines(all, format);
  std::vector<SIZE> sizes;
  LONG width = 0;
  LONG height = 0;
  for (const ShownLine& line : lines) {
    sizes.push_back(tktext::Measure(font, line.text));
    width = std::max(width, sizes.back().cx);
    height += sizes.back().cy;
  }
  if (format & DT_CALCRECT) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  const RECT box = *rect;
  BOOL drawn = tkgdi::DrawWithDc(dc, [&](const tkgdi::DcView& view) {
    cairo_t* cr = view.cr;
    cairo_save(cr);
    if (!(format & DT_NOCLIP)) {
      cairo_rectangle(cr, box.left, box.top, box.right - box.left, box.bottom - box.top);
      cairo_clip(cr);
    }
    double y = box.top;
    // Whole-pixel division: a 13-pixel block in a 24-pixel box starts 5 down. A taller block can
    // get a negative offset and begin above the box. DT_BOTTOM, tested last, wins over DT_VCENTER.
    if (format & DT_VCENTER) y = box.top + ((box.bottom - box.top) - height) / 2;
    if (format & DT_BOTTOM) y = box.bottom - height;
    for (size_t i = 0; i < lines.size(); ++i) {
      double x = box.left;
      if (format & DT_CENTER) x = box.left + ((box.right - box.left) - sizes[i].cx) / 2;
      if (format & DT_RIGHT) x = box.right - sizes[i].cx;
      DrawLine(view, lines[i], x, y, sizes[i]);
      y += sizes[i].cy;
    }
    cairo_restore(cr);
  });
  return drawn ? height : 0;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
  if (count < 0 || (text == nullptr && count > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Built without WithoutPrefixes, so `mnemonic` stays npos: "&" is drawn as is and no underline
  // appears.
  const ShownLine line{std::string(text == nullptr ? "" : text, count)};
  return tkgdi::DrawWithDc(dc, [&](const tkgdi::DcView& view) {
    DrawLine(view, line, x, y, tktext::Measure(view.font, line.text));
  });
}

SIZE MeasureText(HFONT font, std::string_view text) {
  return tktext::Measure(FontDescription(font), text);
}
