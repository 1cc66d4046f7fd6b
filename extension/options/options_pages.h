// The seven pages of the options sheet: which controls show which copy, the lists the
// pages fill themselves, and the data exchange with the copies. A page's controls are
// set from its copies when it becomes active and read back when it stops being active
// (pressing OK included); a list's copy follows the user's pick at once. Everything
// runs on the sheet's thread.
#pragma once

#include <string>
#include <vector>

#include "extension/options/option_copies.h"
#include "platform/win/dialogs/property_sheet.h"
#include "platform/win/win_types.h"

// One line of a list and the value its copy takes.
struct ListLine {
  const char* text;
  DWORD value;
};

// The lists' lines, in order.
extern const std::vector<ListLine> kDocumentActionLines;
extern const std::vector<ListLine> kBrowserActionLines;
extern const std::vector<ListLine> kWalkMaxLines;
extern const std::vector<ListLine> kSizeMinLines;
extern const std::vector<ListLine> kPageTimeoutLines;

// "No limit" of the size and count lists.
inline constexpr DWORD kNoLimit = 0xFFFFFFFF;

// The pages' indexes, in tab order, as the sheet's callers name the page to open on.
enum OptionsPageIndex : int {
  kGeneralPage = 0,
  kDatabasePage = 1,
  kDocumentPage = 2,
  kBrowserControlsPage = 3,
  kGeneralContentPage = 4,
  kVisualContentPage = 5,
  kAudioContentPage = 6,
  kOptionsPageCount = 7,
};

// One page: its template and the bindings of its controls to `copies`, which outlives
// the page. The page object must stay in place while its dialog exists.
class OptionsPage {
 public:
  // `start_page`: when this page is the one the sheet opens on, its initialisation
  // centres the sheet on its owner.
  OptionsPage(OptionsPageIndex index, OptionCopies& copies, HINSTANCE module, bool start_page);
  OptionsPage(const OptionsPage&) = delete;
  OptionsPage& operator=(const OptionsPage&) = delete;

  // The description the sheet is given for this page (its lParam is this object).
  PROPSHEETPAGEA Description();

 private:
  struct Check {
    int id;
    DWORD* copy;  // checked when 1; outside 0 to 2 counts as 0
  };
  struct ButtonCheck {
    int id;
    bool* visible;
  };
  struct Field {
    int id;
    std::string* copy;
  };
  struct List {
    int id;
    DWORD* copy;
    const std::vector<ListLine>* lines;
  };
  struct Browse {
    int button;
    int edit;
    std::string* copy;
    const char* title;
  };

  static INT_PTR CALLBACK Proc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  void Initialise(HWND page);
  void SetControls(HWND page) const;
  void ReadControls(HWND page);
  void OnCommand(HWND page, int id, int code);
  // One click on the minutes' up-down control: the typed number, then one more or less.
  void StepMinutes(HWND page, int delta);
  void TakeTypedMinutes(HWND page);

  const OptionsPageIndex index_;
  const HINSTANCE module_;
  const bool start_page_;
  int template_id_ = 0;
  std::vector<Check> checks_;
  std::vector<ButtonCheck> button_checks_;
  std::vector<Field> fields_;
  std::vector<List> lists_;
  std::vector<Browse> browses_;
  DWORD* minutes_ = nullptr;  // the "Tavisko Database" page only
};
