// ItemDialog on the real headless dialogs, with the user played through the modal
// handlers.
#include "extension/sidepanel/item_dialog.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/resources/side_panel_dialogs.h"
#include "extension/sidepanel/panel_dialog_test_support.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/edit.h"

namespace {

using Lines = std::vector<std::string>;

class ItemDialogTest : public PanelDialogTest {
 protected:
  // The user at the next item dialog: notes how it opened and what its fields show,
  // then does `act` with the dialog.
  void AtDialog(std::function<void(const Automation&, HWND)> act) {
    handlers_.WhenTitled("Create a New Item", [this, act](const Automation& a, HWND dialog) {
      opened_ = Look(a, dialog);
      HWND name = a.FindControl(dialog, kItemNameId);
      name_edit_ = name;
      read_only_ = (GetWindowLongPtrA(name, GWL_STYLE) & ES_READONLY) != 0;
      transcript_.Add("dialog: " + a.Text(name) + " | " + a.Text(a.FindControl(dialog, kItemValueId)));
      act(a, dialog);
    });
  }
  // Types into both fields and presses OK.
  static void TypeAndAccept(const Automation& a, HWND dialog, const std::string& name, const std::string& value) {
    a.Type(a.FindControl(dialog, kItemNameId), name);
    a.Type(a.FindControl(dialog, kItemValueId), value);
    a.Click(a.FindControl(dialog, IDOK));
  }

  OpenedDialog opened_;
  HWND name_edit_ = nullptr;
  bool read_only_ = false;
};

// A new item: the dialog opens empty and centred on its owner with the focus in the
// editable name field, and OK hands back what was typed.
TEST_F(ItemDialogTest, ANewItemTakesTheTypedNameAndValue) {
  ItemDialog dialog;
  AtDialog([](const Automation& a, HWND d) { TypeAndAccept(a, d, "My Bank", "12 34/56"); });
  EXPECT_TRUE(dialog.Show(Module(), owner_));
  EXPECT_EQ(transcript_.Lines(), Lines{"dialog:  | "});
  EXPECT_EQ(opened_.owner, owner_);
  EXPECT_TRUE(opened_.centred);
  EXPECT_EQ(opened_.focus, name_edit_);
  EXPECT_FALSE(read_only_);
  EXPECT_EQ(dialog.name(), "My Bank");
  EXPECT_EQ(dialog.value(), "12 34/56");
  EXPECT_FALSE(dialog.cancelled());
  EXPECT_FALSE(IsWindow(opened_.dialog));
}

// An existing item: the name is shown read-only and stays what it was, whatever the
// user types into it; the value is changed.
TEST_F(ItemDialogTest, AnExistingItemChangesOnlyItsValue) {
  ItemDialog dialog("My Bank - 1234", "1234");
  AtDialog([](const Automation& a, HWND d) {
    a.Type(a.FindControl(d, kItemNameId), "x");
    HWND value = a.FindControl(d, kItemValueId);
    a.SetText(value, "");
    a.Type(value, "5678");
    // Enter in a field presses the default button, OK.
    a.PressKey(value, VK_RETURN);
  });
  EXPECT_TRUE(dialog.Show(Module(), owner_));
  EXPECT_EQ(transcript_.Lines(), Lines{"dialog: My Bank - 1234 | 1234"});
  EXPECT_TRUE(read_only_);
  EXPECT_EQ(opened_.focus, name_edit_);
  EXPECT_EQ(dialog.name(), "My Bank - 1234");
  EXPECT_EQ(dialog.value(), "5678");
  EXPECT_FALSE(dialog.name_editable());
}

// An empty field is refused with its message (the name is looked at first) and the
// dialog stays open with what was typed; filling it in then closes the dialog.
TEST_F(ItemDialogTest, AnEmptyFieldIsRefusedAndTheDialogStays) {
  const struct {
    const char* what;
    std::string name, value;
    std::string message;
    std::string completed_name, completed_value;  // typed after the refusal
  } cases[] = {
      {"empty name", "", "v", "Your key name is empty.", "n", ""},
      {"empty value", "n", "", "Your key value is empty.", "", "v"},
      {"both empty", "", "", "Your key name is empty.", "n", "v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    transcript_.Clear();
    ItemDialog dialog;
    bool stayed = false;
    std::string kept;
    AtDialog([&](const Automation& a, HWND d) {
      TypeAndAccept(a, d, c.name, c.value);
      // The message has been answered when the click returns.
      stayed = IsWindow(d) && a.IsVisible(d);
      kept = a.Text(a.FindControl(d, kItemNameId)) + " | " + a.Text(a.FindControl(d, kItemValueId));
      TypeAndAccept(a, d, c.completed_name, c.completed_value);
    });
    AnswerMessage();
    EXPECT_TRUE(dialog.Show(Module(), owner_));
    EXPECT_EQ(transcript_.Lines(), (Lines{"dialog:  | ", MessageLine("information", c.message)}));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(kept, c.name + " | " + c.value);
    EXPECT_EQ(dialog.name(), c.name + c.completed_name);
    EXPECT_EQ(dialog.value(), c.value + c.completed_value);
  }
}

// Cancel, Escape and the close box cancel; what was typed is not taken.
TEST_F(ItemDialogTest, CancellingKeepsTheItemAsItWas) {
  const struct {
    const char* what;
    std::function<void(const Automation&, HWND)> cancel;
  } cases[] = {
      {"Cancel", [](const Automation& a, HWND d) { a.Click(a.FindControl(d, IDCANCEL)); }},
      {"Escape", [](const Automation& a, HWND d) { a.PressKey(a.FindControl(d, kItemValueId), VK_ESCAPE); }},
      {"close box", [](const Automation&, HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ItemDialog dialog("Pin", "1111");
    AtDialog([&](const Automation& a, HWND d) {
      a.Type(a.FindControl(d, kItemValueId), "2222");
      c.cancel(a, d);
    });
    EXPECT_FALSE(dialog.Show(Module(), owner_));
    EXPECT_TRUE(dialog.cancelled());
    EXPECT_EQ(dialog.name(), "Pin");
    EXPECT_EQ(dialog.value(), "1111");
  }
  // A later use starts uncancelled.
  ItemDialog dialog;
  AtDialog([](const Automation& a, HWND d) { a.Click(a.FindControl(d, IDCANCEL)); });
  ASSERT_FALSE(dialog.Show(Module(), owner_));
  AtDialog([](const Automation& a, HWND d) { TypeAndAccept(a, d, "n", "v"); });
  EXPECT_TRUE(dialog.Show(Module(), owner_));
  EXPECT_FALSE(dialog.cancelled());
}

}  // namespace
