/*
 * Keeps fonts, brushes, pens, bitmaps and device contexts in one table and does the drawing with
 * cairo. A handle is just a key into that table, so each call looks it up under the table's mutex
 * and checks its kind before use. A device context records the keys of its selected objects and
 * owns a cairo context aimed at a bitmap's or a window's pixels; without one, drawing succeeds and
 * leaves no trace. Public functions take the mutex and helpers expect it to be held, so code
 * running under the lock must not call back into a public function that locks.
 */
#include "platform/win/shell/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/win/shell/gdi_surfaces.h"
#include "platform/win/shell/paint_counts.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

// The kind is checked on lookup, so a handle of one sort passed as another is treated like an
// unknown handle.
enum class Kind { kFont, kBrush, kPen, kBitmap, kDc };

// One struct serves all kinds, with the comments telling which kind uses a field. It is copied
// into the table by value and has no destructor, so the cairo pointers are given up through
// Release and not by erasing the entry.
struct Object {
  Kind kind;
  bool stock = false;
  LOGFONTA font{};                    // kFont
  COLORREF color = 0;                 // kBrush, kPen
  bool hollow = false;                // kBrush NULL_BRUSH, kPen PS_NULL: draws nothing
  int pen_style = PS_SOLID;           // kPen
  int pen_width = 1;                  // kPen
  cairo_surface_t* pixels = nullptr;  // kBitmap: owned reference
  bool dib = false;                   // kBitmap: from CreateDIBSection
  // kDc
  HWND window = nullptr;    // the window of a window DC
  bool window_dc = false;   // from GetDC or BeginPaint rather than CreateCompatibleDC
  cairo_t* cr = nullptr;    // owned; null: draws nowhere
  // Keys and not pointers: when a selected object is deleted, the lookup finds nothing and the
  // drawing code skips it or falls back, instead of following a dangling pointer.
  uintptr_t selected_font = 0;
  uintptr_t selected_brush = 0;
  uintptr_t selected_pen = 0;
  uintptr_t selected_bitmap = 0;  // memory DCs
  COLORREF text_color = RGB(0, 0, 0);
  COLORREF bk_color = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  POINT position{0, 0};
};

constexpr int kSysColorCount = COLOR_MENUBAR + 1;
// The one index below COLOR_MENUBAR that names no colour.
constexpr int kUnusedSysColor = 25;
// The key of the 1 by 1 bitmap a new memory DC holds.
constexpr int kDefaultBitmap = -1;
constexpr int kMaxBitmapSide = 16384;

// The mutex guards everything here, including the cairo contexts and surfaces reached through the
// objects. It is not recursive.
struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Object> objects;
  // Starts well above the small numbers that stand for a system colour plus one, so a real brush
  // key cannot be mistaken for one of those.
  uintptr_t next_key = 0x1000;
  std::unordered_map<int, uintptr_t> stock;        // GetStockObject index -> key
  std::unordered_map<int, uintptr_t> color_brush;  // system colour index -> key
};

Table& Objects() {
  static Table* table = new Table;  // never destroyed: handles stay valid until exit
  return *table;
}

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

// Call locked.
uintptr_t Add(Table& table, Object object) {
  uintptr_t key = table.next_key;
  // Keys only go up and are not handed out again, so a stale handle fails its lookup instead of
  // naming a newer object.
  table.next_key += 8;
  table.objects.emplace(key, object);
  return key;
}

// The pointer stays good while other objects are added, since unordered_map does not move its
// elements when it grows. It ends with the erase of that object or the release of the lock.
Object* Find(Table& table, uintptr_t key, Kind kind) {
  auto it = table.objects.find(key);
  if (it == table.objects.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

// Gives up the cairo references but leaves the entry in the table; callers erase it next.
void Release(Object& object) {
  if (object.cr) cairo_destroy(object.cr);
  if (object.pixels) cairo_surface_destroy(object.pixels);
  object.cr = nullptr;
  object.pixels = nullptr;
}

// Also used for the system colour brushes, whose stock flag makes DeleteObject leave them alone.
Object StockColored(Kind kind, COLORREF color, bool hollow = false) {
  Object object{kind};
  object.stock = true;
  object.color = color;
  object.hollow = hollow;
  return object;
}

// The stock object of `index`, made on first use; 0 for an unknown index. Call locked.
uintptr_t Stock(Table& table, int index) {
  // Later calls return the same key, so a stock handle keeps its value for the life of the
  // process.
  if (auto it = table.stock.find(index); it != table.stock.end()) return it->second;
  Object object{Kind::kBrush};
  switch (index) {
    case WHITE_BRUSH: object = StockColored(Kind::kBrush, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: object = StockColored(Kind::kBrush, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: object = StockColored(Kind::kBrush, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: object = StockColored(Kind::kBrush, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: object = StockColored(Kind::kBrush, RGB(0, 0, 0)); break;
    case NULL_BRUSH: object = StockColored(Kind::kBrush, 0, true); break;
    case WHITE_PEN: object = StockColored(Kind::kPen, RGB(255, 255, 255)); break;
    case BLACK_PEN: object = StockColored(Kind::kPen, RGB(0, 0, 0)); break;
    case NULL_PEN: object = StockColored(Kind::kPen, 0, true); break;
    case DEFAULT_GUI_FONT:
      object = Object{Kind::kFont};
      object.stock = true;
      object.font.lfHeight = -11;
      object.font.lfWeight = FW_NORMAL;
      object.font.lfCharSet = DEFAULT_CHARSET;
      std::strcpy(object.font.lfFaceName, "MS Shell Dlg");
      break;
    case kDefaultBitmap:
      object = Object{Kind::kBitmap};
      object.stock = true;
      object.pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
      break;
    default: return 0;
  }
  uintptr_t key = Add(table, object);
  table.stock.emplace(index, key);
  return key;
}

// Call locked.
uintptr_t NewDcLocked(Table& table, HWND window, bool window_dc, cairo_t* cr) {
  // Takes over the reference to cr, which may be null. The selected bitmap stays 0 here;
  // CreateCompatibleDC fills it in for memory DCs.
  Object dc{Kind::kDc};
  dc.window = window;
  dc.window_dc = window_dc;
  dc.cr = cr;
  dc.selected_font = Stock(table, DEFAULT_GUI_FONT);
  dc.selected_brush = Stock(table, WHITE_BRUSH);
  dc.selected_pen = Stock(table, BLACK_PEN);
  return Add(table, dc);
}

// A cairo context drawing into `pixels` as GDI draws: whole pixels, no smoothing of shapes.
cairo_t* NewContext(cairo_surface_t* pixels) {
  // The context holds its own reference to the surface, so the pixels outlive the bitmap handle if
  // that is deleted while selected.
  cairo_t* cr = cairo_create(pixels);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  return cr;
}

HBITMAP AddBitmap(cairo_surface_t* pixels, bool dib) {
  // Cairo reports a failed creation through an error surface and not a null pointer, hence the
  // status check. This function owns the reference it is passed, so it gives it up on failure too.
  if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(pixels);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object bitmap{Kind::kBitmap};
  bitmap.pixels = pixels;
  bitmap.dib = dib;
  return reinterpret_cast<HBITMAP>(Add(table, bitmap));
}

// The colour of a brush handle or of (HBRUSH)(COLOR_* + 1); false for neither. Call locked.
bool BrushColorLocked(Table& table, HBRUSH brush, COLORREF* color, bool* hollow) {
  uintptr_t key = Key(brush);
  // Small values are a colour index plus one, so key 1 is colour 0; the offset keeps a null handle
  // distinct from colour 0. The colour is read anew each time. GetSysColor runs with the table
  // locked here and so must not come back into it.
  if (key > 0 && key <= static_cast<uintptr_t>(kSysColorCount)) {
    *color = GetSysColor(static_cast<int>(key - 1));
    *hollow = false;
    return true;
  }
  Object* object = Find(table, key, Kind::kBrush);
  if (object == nullptr) return false;
  *color = object->color;
  *hollow = object->hollow;
  return true;
}

void FillArea(cairo_t* cr, double x, double y, double w, double h, COLORREF color) {
  tkgdi::CountRectangle(w, h);
  // Save and restore keep the source colour from leaking into later drawing on the same context.
  cairo_save(cr);
  tkgdi::SetColor(cr, color);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  cairo_restore(cr);
}

// A one-pixel-wide (or `width`) outline of the pixels left..right-1, top..bottom-1.
void StrokeInside(cairo_t* cr, const RECT& r, COLORREF color) {
  // An empty or inverted rectangle has no outline; Rectangle relies on this when a thick pen runs
  // out of room.
  if (r.right <= r.left || r.bottom <= r.top) return;
  // The four strips overlap at the corners, which does not show because the colour is opaque.
  FillArea(cr, r.left, r.top, r.right - r.left, 1, color);
  FillArea(cr, r.left, r.bottom - 1, r.right - r.left, 1, color);
  FillArea(cr, r.left, r.top, 1, r.bottom - r.top, color);
  FillArea(cr, r.right - 1, r.top, 1, r.bottom - r.top, color);
}

// The device context of `dc`, or null with ERROR_INVALID_HANDLE. Call locked.
Object* CheckDcLocked(Table& table, HDC dc) {
  Object* context = Find(table, Key(dc), Kind::kDc);
  if (context == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return context;
}

// Runs `draw` on a drawing DC, locked; FALSE for a bad DC, TRUE for one drawing nowhere.
template <typename Draw>
BOOL WithDcLocked(Table& table, HDC dc, Draw draw) {
  Object* context = CheckDcLocked(table, dc);
  if (context == nullptr) return FALSE;
  // A DC without a cairo context is valid, so this counts as success and the callback is not run.
  // Callbacks may therefore use cr without a check.
  if (context->cr == nullptr) return TRUE;
  return draw(*context) ? TRUE : FALSE;
}

}  // namespace

namespace tkgdi {

void SetColor(cairo_t* cr, COLORREF color) {
  // Turns each channel from 0..255 into cairo's 0..1.
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0,
                       GetBValue(color) / 255.0);
}

BOOL DrawWithDc(HDC dc, const std::function<void(const DcView&)>& draw) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  // The lock is held for the whole callback, which keeps the context alive but also means the
  // callback must not call a function that locks the table.
  return WithDcLocked(table, dc, [&](Object& context) {
    Object* font = Find(table, context.selected_font, Kind::kFont);
    // The selected font may have been deleted since; text then falls back to the default GUI font.
    if (font == nullptr) font = Find(table, Stock(table, DEFAULT_GUI_FONT), Kind::kFont);
    draw(DcView{context.cr, font->font, context.text_color, context.bk_color, context.bk_mode});
    return true;
  });
}

cairo_surface_t* BitmapSurface(HBITMAP bitmap) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* object = Find(table, Key(bitmap), Kind::kBitmap);
  // Adds a reference that the caller must give up with cairo_surface_destroy. With it the pixels
  // stay valid even after DeleteObject on the bitmap.
  return object ? cairo_surface_reference(object->pixels) : nullptr;
}

// Takes over the caller's reference, also when it fails and returns null.
HBITMAP BitmapOfSurface(cairo_surface_t* surface) { return AddBitmap(surface, false); }

HDC CreateTargetDc(HWND window, cairo_surface_t* target, POINT origin, RECT clip) {
  cairo_t* cr = NewContext(target);
  // The clip is set before the translation, so it is in the target's own coordinates. With an
  // origin of (10, 20), point (0, 0) of the DC then lands on (10, 20) of the target.
  cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
  cairo_clip(cr);
  cairo_translate(cr, origin.x, origin.y);
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  return reinterpret_cast<HDC>(NewDcLocked(table, window, true, cr));
}

HDC CreateWindowDc(HWND window) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  // With no cairo context, such a DC keeps colours, position and selections but draws nowhere.
  return reinterpret_cast<HDC>(NewDcLocked(table, window, true, nullptr));
}

}  // namespace tkgdi

int ReleaseDC(HWND window, HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* object = Find(table, Key(dc), Kind::kDc);
  // The window must be the one the DC was made for, and memory DCs are refused; those end with
  // DeleteDC.
  if (object == nullptr || !object->window_dc || object->window != window) return 0;
  Release(*object);
  table.objects.erase(Key(dc));
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  // A null DC is accepted, and a given one is only checked: nothing is copied from it.
  if (dc != nullptr && Find(table, Key(dc), Kind::kDc) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Memory DCs start on the same stock bitmap, so anything drawn before a bitmap is selected goes
  // to one shared pixel.
  uintptr_t bitmap = Stock(table, kDefaultBitmap);
  uintptr_t key = NewDcLocked(table, nullptr, false,
                              NewContext(Find(table, bitmap, Kind::kBitmap)->pixels));
  Find(table, key, Kind::kDc)->selected_bitmap = bitmap;
  return reinterpret_cast<HDC>(key);
}

BOOL DeleteDC(HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* object = Find(table, Key(dc), Kind::kDc);
  if (object == nullptr || object->window_dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Frees the DC's own context only. Objects selected into it stay in the table until they are
  // deleted themselves.
  Release(*object);
  table.objects.erase(Key(dc));
  return TRUE;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object object{Kind::kFont};
  object.font = *font;
  // The caller's array may lack a terminator, so the last byte is forced to zero before the name
  // is used as a string.
  object.font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return reinterpret_cast<HFONT>(Add(table, object));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                  DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face) {
  // The values are given in the order of LOGFONTA's fields, with the name zeroed. That zeroing
  // also ends a name that strncpy cuts off.
  LOGFONTA font{height, width, escapement, orientation, weight,
                static_cast<BYTE>(italic), static_cast<BYTE>(underline),
                static_cast<BYTE>(strike_out), static_cast<BYTE>(char_set),
                static_cast<BYTE>(out_precision), static_cast<BYTE>(clip_precision),
                static_cast<BYTE>(quality), static_cast<BYTE>(pitch_and_family), {}};
  if (face != nullptr) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

HGDIOBJ GetStockObject(int index) {
  // Negative indexes are turned away because the default bitmap sits in the same map under -1 and
  // must not be reachable from outside.
  if (index < 0) return nullptr;
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  return reinterpret_cast<HGDIOBJ>(Stock(table, index));
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount || index == kUnusedSysColor) return nullptr;
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  // The brush is made once per index and keeps the colour of that moment, so repeated calls cost
  // one lookup and use up no handles.
  auto [it, added] = table.color_brush.emplace(index, 0);
  if (added) it->second = Add(table, StockColored(Kind::kBrush, GetSysColor(index)));
  return reinterpret_cast<HBRUSH>(it->second);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object brush{Kind::kBrush};
  // Drops the top byte, leaving the three colour channels.
  brush.color = color & 0xFFFFFF;
  return reinterpret_cast<HBRUSH>(Add(table, brush));
}

HPEN CreatePen(int style, int width, COLORREF color) {
  if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object pen{Kind::kPen};
  pen.color = color & 0xFFFFFF;
  pen.pen_style = style;
  pen.hollow = style == PS_NULL;
  // Dashed and dotted pens are one pixel wide whatever was asked for. A solid pen of width 0
  // becomes 1.
  pen.pen_width = style == PS_SOLID ? std::max(1, width) : 1;
  return reinterpret_cast<HPEN>(Add(table, pen));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
  // Checked before any allocation. The DC plays no part: the bitmap has 32 bits per pixel in any
  // case.
  if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return AddBitmap(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), false);
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE section, DWORD offset) {
  // Accepts one layout only: 32 bits, uncompressed, rows from the top down, which the header
  // expresses as a negative height. A height of -16 gives 16 rows, and a positive one is refused.
  if (info == nullptr || usage != DIB_RGB_COLORS || section != nullptr ||
      info->bmiHeader.biBitCount != 32 || info->bmiHeader.biCompression != BI_RGB ||
      info->bmiHeader.biHeight >= 0 || info->bmiHeader.biWidth < 1 ||
      info->bmiHeader.biWidth > kMaxBitmapSide || -info->bmiHeader.biHeight > kMaxBitmapSide) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  cairo_surface_t* pixels = cairo_image_surface_create(
      CAIRO_FORMAT_ARGB32, info->bmiHeader.biWidth, -info->bmiHeader.biHeight);
  HBITMAP bitmap = AddBitmap(pixels, true);
  // On failure AddBitmap has already destroyed the surface, so the handle is tested before its
  // memory is touched. The pointer leads into the surface itself: the caller must not free it, and
  // it is good only as long as the surface lives.
  if (bitmap != nullptr && bits != nullptr) *bits = cairo_image_surface_get_data(pixels);
  return bitmap;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  auto it = table.objects.find(Key(object));
  // A DC cannot be selected into a DC, and a window DC refuses bitmaps because its pixels belong
  // to the window.
  if (context == nullptr || it == table.objects.end() || it->second.kind == Kind::kDc ||
      (it->second.kind == Kind::kBitmap && context->window_dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Each branch returns the key that was selected before, which callers pass back later to restore
  // it.
  switch (it->second.kind) {
    case Kind::kFont:
      return reinterpret_cast<HGDIOBJ>(std::exchange(context->selected_font, Key(object)));
    case Kind::kBrush:
      return reinterpret_cast<HGDIOBJ>(std::exchange(context->selected_brush, Key(object)));
    case Kind::kPen:
      return reinterpret_cast<HGDIOBJ>(std::exchange(context->selected_pen, Key(object)));
    default: break;
  }
  // A bitmap: the DC now draws into its pixels, from a fresh state of the context.
  cairo_destroy(context->cr);
  // Clip and other cairo state of the old context are gone, while the colours, font and position
  // kept in the object carry over.
  context->cr = NewContext(it->second.pixels);
  return reinterpret_cast<HGDIOBJ>(std::exchange(context->selected_bitmap, Key(object)));
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  if (context == nullptr) return nullptr;
  switch (type) {
    case OBJ_FONT: return reinterpret_cast<HGDIOBJ>(context->selected_font);
    case OBJ_BRUSH: return reinterpret_cast<HGDIOBJ>(context->selected_brush);
    case OBJ_PEN: return reinterpret_cast<HGDIOBJ>(context->selected_pen);
    // A window DC has no bitmap selected, so this gives null for it.
    case OBJ_BITMAP: return reinterpret_cast<HGDIOBJ>(context->selected_bitmap);
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(Key(object));
  if (it == table.objects.end() || it->second.kind == Kind::kDc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success and does nothing, so callers need not know which
  // handles are shared.
  if (!it->second.stock) {
    Release(it->second);
    table.objects.erase(it);
  }
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  auto copy = [&](const void* what, int what_size) {
    // Without a buffer the answer is the size needed. A buffer that is too small gets the first
    // bytes and their count; a negative size copies nothing.
    if (buffer == nullptr) return what_size;
    int copied = size < 0 ? 0 : std::min(size, what_size);
    std::memcpy(buffer, what, copied);
    return copied;
  };
  if (Object* font = Find(table, Key(object), Kind::kFont)) {
    return copy(&font->font, sizeof(LOGFONTA));
  }
  if (Object* bitmap = Find(table, Key(object), Kind::kBitmap)) {
    cairo_surface_t* pixels = bitmap->pixels;
    BITMAP description{};
    description.bmWidth = cairo_image_surface_get_width(pixels);
    description.bmHeight = cairo_image_surface_get_height(pixels);
    description.bmWidthBytes = cairo_image_surface_get_stride(pixels);
    description.bmPlanes = 1;
    description.bmBitsPixel = 32;
    // Only DIB sections show their memory to the caller; for other bitmaps the pointer is null.
    description.bmBits = bitmap->dib ? cairo_image_surface_get_data(pixels) : nullptr;
    return copy(&description, sizeof(BITMAP));
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

BOOL OffsetRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = {rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

BOOL InflateRect(RECT* rect, int dx, int dy) {
  if (rect == nullptr) return FALSE;
  *rect = {rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy};
  return TRUE;
}

// Runs draw(cr, color) for `brush` on a drawing DC, unless the brush is hollow; the
// error and result of FillRect and FrameRect.
template <typename Draw>
int WithBrush(HDC dc, const RECT* rect, HBRUSH brush, Draw draw) {
  // Checks run in the order rectangle, brush, DC, so an unknown brush fails even on a DC that
  // draws nowhere. A hollow brush on a valid DC counts as success.
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  COLORREF color;
  bool hollow;
  if (!BrushColorLocked(table, brush, &color, &hollow)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return WithDcLocked(table, dc, [&](Object& context) {
    if (!hollow) draw(context.cr, color);
    return true;
  });
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return WithBrush(dc, rect, brush, [rect](cairo_t* cr, COLORREF color) {
    // An empty or inverted rectangle draws nothing yet still returns success. Without the test
    // cairo would fill an inverted one, since it accepts negative sizes.
    if (rect->right > rect->left && rect->bottom > rect->top) {
      FillArea(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, color);
    }
  });
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
  return WithBrush(dc, rect, brush, [rect](cairo_t* cr, COLORREF color) { StrokeInside(cr, *rect, color); });
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  return WithDcLocked(table, dc, [&](Object& context) {
    // The corners may come in either order; right and bottom are then exclusive.
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
    const Object* brush = Find(table, context.selected_brush, Kind::kBrush);
    const Object* pen = Find(table, context.selected_pen, Kind::kPen);
    // The brush goes first so that the outline covers its border. A pen or brush that was deleted
    // while selected is skipped like a hollow one.
    if (brush && !brush->hollow) {
      FillArea(context.cr, r.left, r.top, r.right - r.left, r.bottom - r.top, brush->color);
    }
    if (pen && !pen->hollow) {
      // A thick pen grows inwards, one ring per pixel. In a rectangle 4 wide, a pen of width 3
      // draws the rings 0..4 and 1..3; the third, 2..2, is empty and dropped.
      for (int i = 0; i < pen->pen_width; ++i) {
        StrokeInside(context.cr, {r.left + i, r.top + i, r.right - i, r.bottom - i}, pen->color);
      }
    }
    return true;
  });
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = CheckDcLocked(table, dc);
  if (context == nullptr) return FALSE;
  if (previous) *previous = context->position;
  context->position = {x, y};
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = CheckDcLocked(table, dc);
  if (context == nullptr) return FALSE;
  // The position moves before the checks below, so a chain of lines stays connected even where a
  // hollow pen draws nothing.
  const POINT from = std::exchange(context->position, POINT{x, y});
  const Object* pen = Find(table, context->selected_pen, Kind::kPen);
  if (context->cr == nullptr || pen == nullptr || pen->hollow) return TRUE;
  cairo_t* cr = context->cr;
  tkgdi::CountRectangle(std::max(std::abs(x - from.x), std::abs(y - from.y)), pen->pen_width);
  cairo_save(cr);
  tkgdi::SetColor(cr, pen->color);
  cairo_set_line_width(cr, pen->pen_width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  if (pen->pen_style == PS_DASH) {
    // Six pixels on and two off; the dotted pen below alternates single pixels.
    const double dash[] = {6, 2};
    cairo_set_dash(cr, dash, 2, 0);
  } else if (pen->pen_style == PS_DOT) {
    const double dot[] = {1, 1};
    cairo_set_dash(cr, dot, 2, 0);
  }
  // Through the pixel centres, from the first pixel up to the last one's near edge.
  const double half = pen->pen_width % 2 ? 0.5 : 0;
  // Cairo centres a stroke on its path, so an odd width needs the half pixel to fill whole pixels:
  // at width 1, a line at y = 3 runs along 3.5 and covers row 3 exactly. An even width already
  // fits whole rows when centred on a pixel boundary.
  cairo_move_to(cr, from.x + half, from.y + half);
  cairo_line_to(cr, x + half, y + half);
  cairo_stroke(cr);
  cairo_restore(cr);
  return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  // Returns the old colour so that callers can restore it. For a bad DC the answer is CLR_INVALID
  // and the last error is left as it was.
  return context ? std::exchange(context->text_color, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  return context ? std::exchange(context->bk_color, color & 0xFFFFFF) : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  if (context == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) {
    // Both failures return 0, and the last error tells a bad mode from a bad DC.
    SetLastError(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return 0;
  }
  return std::exchange(context->bk_mode, mode);
}

COLORREF GetTextColor(HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  return context ? context->text_color : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  return context ? context->bk_color : CLR_INVALID;
}

int GetBkMode(HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  return context ? context->bk_mode : 0;
}

BOOL BitBlt(HDC dc, int x, int y, int cx, int cy, HDC source, int sx, int sy, DWORD rop) {
  if (rop != SRCCOPY && rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  // Only a copy needs a source; the fills ignore it, so null is fine for them.
  Object* from = rop == SRCCOPY ? Find(table, Key(source), Kind::kDc) : nullptr;
  if (rop == SRCCOPY && from == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return WithDcLocked(table, dc, [&](Object& context) {
    cairo_t* cr = context.cr;
    if (rop != SRCCOPY) {
      COLORREF color = rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255);
      if (rop == PATCOPY) {
        const Object* brush = Find(table, context.selected_brush, Kind::kBrush);
        // A hollow or deleted brush makes PATCOPY a successful call that changes nothing.
        if (brush == nullptr || brush->hollow) return true;
        color = brush->color;
      }
      FillArea(cr, x, y, cx, cy, color);
      return true;
    }
    if (from->cr == nullptr) return true;  // a source that holds no pixels
    // The source's pixels at (sx, sy) in its own coordinates.
    double device_x = sx, device_y = sy;
    // Applies the source's own translation: with an origin of (10, 20), the point (5, 5) is the
    // surface's pixel (15, 25).
    cairo_user_to_device(from->cr, &device_x, &device_y);
    cairo_surface_t* pixels = cairo_get_target(from->cr);
    // A DIB section's pixels may have been written directly since cairo last read them.
    cairo_surface_flush(pixels);
    cairo_surface_mark_dirty(pixels);
    tkgdi::CountRectangle(cx, cy);
    cairo_save(cr);
    // Replaces the destination instead of blending over it; otherwise pixels of a DIB section
    // whose alpha is 0 would not show up at all.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Shifts the surface so that the wanted pixel lands on x: for x = 100 and device pixel 15 its
    // left side goes to 85. The rectangle then limits how much is copied.
    cairo_set_source_surface(cr, pixels, x - device_x, y - device_y);
    cairo_rectangle(cr, x, y, cx, cy);
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
  });
}

COLORREF GetPixel(HDC dc, int x, int y) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  if (context == nullptr || context->cr == nullptr) return CLR_INVALID;
  // Tested at the pixel's centre and in the DC's coordinates, before the translation is applied.
  if (!cairo_in_clip(context->cr, x + 0.5, y + 0.5)) return CLR_INVALID;
  double device_x = x, device_y = y;
  cairo_user_to_device(context->cr, &device_x, &device_y);
  cairo_surface_t* pixels = cairo_get_target(context->cr);
  // Completes cairo's pending drawing before the memory is read directly.
  cairo_surface_flush(pixels);
  const int px = static_cast<int>(device_x), py = static_cast<int>(device_y);
  // The address below is computed from these values, so they must lie within the surface; being
  // inside the clip alone does not ensure that.
  if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(pixels) ||
      py >= cairo_image_surface_get_height(pixels)) {
    return CLR_INVALID;
  }
  const unsigned char* row =
      cairo_image_surface_get_data(pixels) + py * cairo_image_surface_get_stride(pixels);
  uint32_t argb;
  // memcpy reads the 32-bit value without relying on the alignment or type of the byte pointer.
  std::memcpy(&argb, row + px * 4, 4);
  // In the RGB24 format the top byte is unused and may hold anything, so those pixels count as
  // opaque.
  const uint32_t alpha = cairo_image_surface_get_format(pixels) == CAIRO_FORMAT_ARGB32 ? argb >> 24 : 255;
  // Also keeps the division below from dividing by zero.
  if (alpha == 0) return RGB(0, 0, 0);
  auto channel = [&](int shift) {
    // Cairo stores colours multiplied by alpha, and this undoes it: 64 at alpha 128 gives 64 * 255
    // / 128 = 127. Pixels written directly may have a channel above their alpha, such as 200 at
    // alpha 100, which would give 510 and is held at 255.
    return static_cast<BYTE>(std::min<uint32_t>(255, ((argb >> shift) & 0xFF) * 255 / alpha));
  };
  return RGB(channel(16), channel(8), channel(0));
}
