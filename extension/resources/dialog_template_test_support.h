// Checks of a registered dialog template for the resource tests: the title, the size
// and the controls that the dialogs' code and their users rely on (ids, kinds,
// captions and style bits).
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win/dialogs/button.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/resources.h"
#include "platform/win/dialogs/static_control.h"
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
