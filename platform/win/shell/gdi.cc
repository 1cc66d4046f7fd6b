#include "platform/win/shell/gdi.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/win/shell/system_info.h"
#include "platform/win/window.h"

namespace {

enum class Kind { kFont, kBrush, kDc };

struct Object {
  Kind kind;
  bool stock = false;
  LOGFONTA font{};         // kFont
  COLORREF color = 0;      // kBrush
  HWND window = nullptr;   // kDc: the window of GetDC
  bool window_dc = false;  // kDc: from GetDC rather than CreateCompatibleDC
  uintptr_t selected_font = 0;
  uintptr_t selected_brush = 0;
};

constexpr int kSysColorCount = COLOR_MENUBAR + 1;
// The one index below COLOR_MENUBAR that names no colour.
constexpr int kUnusedSysColor = 25;

struct Table {
  std::mutex mutex;
  std::unordered_map<uintptr_t, Object> objects;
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
  table.next_key += 8;
  table.objects.emplace(key, object);
  return key;
}

Object* Find(Table& table, uintptr_t key, Kind kind) {
  auto it = table.objects.find(key);
  if (it == table.objects.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

Object StockBrush(COLORREF color) {
  Object brush{Kind::kBrush};
  brush.stock = true;
  brush.color = color;
  return brush;
}

// The stock object of `index`, made on first use; 0 for an unknown index. Call locked.
uintptr_t Stock(Table& table, int index) {
  if (auto it = table.stock.find(index); it != table.stock.end()) return it->second;
  Object object{Kind::kBrush};
  switch (index) {
    case WHITE_BRUSH: object = StockBrush(RGB(255, 255, 255)); break;
    case BLACK_BRUSH: object = StockBrush(RGB(0, 0, 0)); break;
    case NULL_BRUSH: object = StockBrush(0); break;
    case DEFAULT_GUI_FONT:
      object = Object{Kind::kFont};
      object.stock = true;
      object.font.lfHeight = -11;
      object.font.lfWeight = FW_NORMAL;
      object.font.lfCharSet = DEFAULT_CHARSET;
      std::strcpy(object.font.lfFaceName, "MS Shell Dlg");
      break;
    default: return 0;
  }
  uintptr_t key = Add(table, object);
  table.stock.emplace(index, key);
  return key;
}

HDC NewDc(HWND window, bool window_dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object dc{Kind::kDc};
  dc.window = window;
  dc.window_dc = window_dc;
  dc.selected_font = Stock(table, DEFAULT_GUI_FONT);
  dc.selected_brush = Stock(table, WHITE_BRUSH);
  return reinterpret_cast<HDC>(Add(table, dc));
}

}  // namespace

HDC GetDC(HWND window) {
  if (window != nullptr && !IsWindow(window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  return NewDc(window, true);
}

int ReleaseDC(HWND window, HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* object = Find(table, Key(dc), Kind::kDc);
  if (object == nullptr || !object->window_dc || object->window != window) return 0;
  table.objects.erase(Key(dc));
  return 1;
}

HDC CreateCompatibleDC(HDC dc) {
  if (dc != nullptr) {
    Table& table = Objects();
    std::lock_guard lock(table.mutex);
    if (Find(table, Key(dc), Kind::kDc) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  return NewDc(nullptr, false);
}

BOOL DeleteDC(HDC dc) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* object = Find(table, Key(dc), Kind::kDc);
  if (object == nullptr || object->window_dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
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
  object.font.lfFaceName[LF_FACESIZE - 1] = '\0';
  return reinterpret_cast<HFONT>(Add(table, object));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                  DWORD out_precision, DWORD clip_precision, DWORD quality,
                  DWORD pitch_and_family, LPCSTR face) {
  LOGFONTA font{height, width, escapement, orientation, weight,
                static_cast<BYTE>(italic), static_cast<BYTE>(underline),
                static_cast<BYTE>(strike_out), static_cast<BYTE>(char_set),
                static_cast<BYTE>(out_precision), static_cast<BYTE>(clip_precision),
                static_cast<BYTE>(quality), static_cast<BYTE>(pitch_and_family), {}};
  if (face != nullptr) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

HGDIOBJ GetStockObject(int index) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  return reinterpret_cast<HGDIOBJ>(Stock(table, index));
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= kSysColorCount || index == kUnusedSysColor) return nullptr;
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  auto [it, added] = table.color_brush.emplace(index, 0);
  if (added) it->second = Add(table, StockBrush(GetSysColor(index)));
  return reinterpret_cast<HBRUSH>(it->second);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  auto it = table.objects.find(Key(object));
  if (context == nullptr || it == table.objects.end() || it->second.kind == Kind::kDc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uintptr_t& slot =
      it->second.kind == Kind::kFont ? context->selected_font : context->selected_brush;
  return reinterpret_cast<HGDIOBJ>(std::exchange(slot, Key(object)));
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* context = Find(table, Key(dc), Kind::kDc);
  if (context == nullptr) return nullptr;
  if (type == OBJ_FONT) return reinterpret_cast<HGDIOBJ>(context->selected_font);
  if (type == OBJ_BRUSH) return reinterpret_cast<HGDIOBJ>(context->selected_brush);
  return nullptr;
}

BOOL DeleteObject(HGDIOBJ object) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  auto it = table.objects.find(Key(object));
  if (it == table.objects.end() || it->second.kind == Kind::kDc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!it->second.stock) table.objects.erase(it);
  return TRUE;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  Table& table = Objects();
  std::lock_guard lock(table.mutex);
  Object* font = Find(table, Key(object), Kind::kFont);
  if (font == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (buffer == nullptr) return sizeof(LOGFONTA);
  int copied = size < 0 ? 0 : std::min<int>(size, sizeof(LOGFONTA));
  std::memcpy(buffer, &font->font, copied);
  return copied;
}
