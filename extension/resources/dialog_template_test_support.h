// Checks of a registered dialog template for the resource tests: the title, the size
// and the controls that the dialogs' code and their users rely on (ids, kinds,
// captions and style bits), and the pictures its picture controls show.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/resources/artwork.h"
#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/static_control.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

// A module handle for the resources of one test binary.
inline HINSTANCE TestResourceModule() {
  static char anchor;
  return reinterpret_cast<HINSTANCE>(&anchor);
}

struct ExpectedItem {
  int id;  // -1 for a label, frame or picture
  const char* class_name;
  std::string text;
  DWORD styles;  // bits that must be set; the low four bits of a button (or the
                 // static type) must match exactly when given
};

struct ExpectedDialog {
  int id;
  const char* title;
  int cx, cy;
  std::vector<ExpectedItem> items;  // each present exactly once
};

// Expects template `expected.id` of `module` to hold what `expected` lists.
inline void ExpectDialogTemplate(HINSTANCE module, const ExpectedDialog& expected) {
  SCOPED_TRACE(expected.title);
  DialogTemplate dialog;
  ASSERT_TRUE(FindDialogTemplate(module, MAKEINTRESOURCEA(expected.id), &dialog));
  EXPECT_EQ(dialog.title, expected.title);
  EXPECT_EQ(dialog.cx, expected.cx);
  EXPECT_EQ(dialog.cy, expected.cy);
  for (const ExpectedItem& item : expected.items) {
    SCOPED_TRACE(item.text.empty() ? std::to_string(item.id) : item.text);
    int found = 0;
    for (const DialogItem& actual : dialog.items) {
      if (actual.id != item.id || actual.class_name != item.class_name || actual.text != item.text) continue;
      ++found;
      const DWORD kind = actual.style & (item.class_name == std::string("Button") ? 0xF : SS_TYPEMASK);
      if (item.styles & 0xF) {
        EXPECT_EQ(kind, item.styles & 0xF);
      }
      EXPECT_EQ(actual.style & item.styles & ~0xFu, item.styles & ~0xFu);
    }
    EXPECT_EQ(found, 1);
  }
}

// Expects every picture control of template `id` of `module` ("#<resource id>" with
// SS_BITMAP or SS_ICON) to name a loadable picture of the module that fills the
// control's place in pixels at the dialog's font: as tall as the place (a dialog unit
// rounds to less than two pixels) and at least as wide. A wider picture is cut off at
// the dialog's edge.
inline void ExpectPicturesFillTheirControls(HINSTANCE module, int id) {
  SCOPED_TRACE("dialog " + std::to_string(id));
  DialogTemplate dialog;
  ASSERT_TRUE(FindDialogTemplate(module, MAKEINTRESOURCEA(id), &dialog));
  // A dialog of the template, for its font's dialog units.
  DLGPROC ignore_all = [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; };
  HWND window = CreateDialogIndirectParamA(module, &dialog, nullptr, ignore_all, 0);
  ASSERT_NE(window, nullptr);
  int pictures = 0;
  for (const DialogItem& item : dialog.items) {
    const DWORD type = item.style & SS_TYPEMASK;
    if (item.class_name != "Static" || (type != SS_BITMAP && type != SS_ICON)) continue;
    ++pictures;
    SCOPED_TRACE(item.text);
    ASSERT_EQ(item.text.substr(0, 1), "#");
    const Artwork* art = FindArtwork(std::stoi(item.text.substr(1)));
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->kind, type == SS_BITMAP ? ArtworkKind::kBitmap : ArtworkKind::kIcon);
    int width = 0, height = 0;
    if (art->kind == ArtworkKind::kBitmap) {
      BitmapShape shape{};
      ASSERT_TRUE(GetBitmapShape(LoadBitmapA(module, MAKEINTRESOURCEA(art->id)), &shape));
      width = shape.width;
      height = shape.height;
    } else {
      const int size = art->source->width;
      ASSERT_NE(LoadImageA(module, MAKEINTRESOURCEA(art->id), IMAGE_ICON, size, size, 0), nullptr);
      width = height = size;
    }
    RECT place{item.x, item.y, item.x + item.cx, item.y + item.cy};
    ASSERT_TRUE(MapDialogRect(window, &place));
    EXPECT_GE(width, place.right - place.left);
    EXPECT_GE(height, place.bottom - place.top);
    EXPECT_LE(height, place.bottom - place.top + 1);
  }
  EXPECT_GT(pictures, 0);
  DestroyWindow(window);
}
