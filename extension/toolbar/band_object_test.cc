// The two bands driven as the browser drives them, on plain windows of this thread: a
// BandSite (the browser's own site object) on a plain parent stands where the rebar or
// the explorer-bar area would be.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/core/hub_messages.h"
#include "extension/core/interfaces.h"
#include "extension/core/module_lock.h"
#include "extension/settings/settings_table.h"
#include "extension/settings/settings_test_support.h"
#include "extension/toolbar/band_reflector.h"
#include "extension/toolbar/side_panel_band.h"
#include "extension/toolbar/toolbar_band.h"
#include "extension/toolbar/toolbar_buttons.h"
#include "extension/toolbar/toolbar_ctrl.h"
#include "platform/base/text.h"
#include "platform/web/browser/web_browser.h"
#include "platform/web/host/band_site.h"
#include "platform/web/host/memory_stream.h"
#include "platform/win/automation/automation.h"
#include "platform/win/automation/gtest_modal_handlers.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/menus/menu.h"
#include "platform/win/window.h"
#include "testing/message_recorder.h"
#include "testing/test_home.h"
#include "testing/test_window.h"

namespace {

using win_test::Delivery;
using win_test::MessageRecorder;
using win_test::Recorded;

// Lets one test body run against either band: BandTest::Make turns the value into the matching
// factory call, and Name gives the label for traces and messages.
enum class Band { kToolbar, kSidePanel };
const char* Name(Band band) { return band == Band::kToolbar ? "toolbar band" : "side panel band"; }

// A site that offers only its window, as a host that knows no focus handling would.
class WindowOnlySite final : public ComObject<IOleWindow> {
 public:
  explicit WindowOnlySite(HWND window) : window_(window) {}
  // This window is enough for SetBandSite to build the reflector and the content; SetSite then
  // fails at its last step, where it asks for IInputObjectSite.
  HRESULT GetWindow(HWND* phwnd) override {
    *phwnd = window_;
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

 private:
  // Borrowed: the site neither destroys the window nor checks that it still exists.
  HWND window_;
};

// A site without a window.
class InputOnlySite final : public ComObject<IInputObjectSite> {
 public:
  // The interface alone does not help a band: without IOleWindow the parent stays null, and
  // SetBandSite fails before it gives the content a site or makes a window.
  HRESULT OnFocusChangeIS(IUnknown*, BOOL) override { return S_OK; }
};

// Gives each test a parent window, a browser site on it and a baseline of the module lock count.
// Bands made through Make are also kept in bands_, so they live until TearDown unless a test lets
// them go.
class BandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The size matters: a later test expects the reflector's client area to be 800 by 60.
    parent_ = CreatePlainWindow("host", WS_OVERLAPPEDWINDOW, {0, 0, 800, 60});
    ASSERT_NE(parent_, nullptr);
    site_ = MakeComObject<BandSite>(parent_, nullptr, nullptr);
    // Taken before a band exists, so the later checks compare against this count and need not
    // assume that it is zero.
    locks_before_ = ModuleLockCount().Count();
  }
  void TearDown() override {
    // The test's own pointers are gone by now, so this drops the last references. It has to come
    // before the count is compared, and before the parent is destroyed, which would take the
    // bands' windows along.
    bands_.clear();
    EXPECT_EQ(ModuleLockCount().Count(), locks_before_) << "every band released its lock";
    DestroyWindow(parent_);
  }

  // The new band has no site and therefore no windows yet. A second reference stays in bands_, so
  // a test that wants to see the band die must clear bands_ as well as its own pointers.
  ComPtr<IDeskBand> Make(Band band) {
    ComPtr<IDeskBand> made;
    HRESULT hr = band == Band::kToolbar ? CreateToolbarBand(login_, nullptr, nullptr, IID_IDeskBand, made.ReceiveVoid())
                                        : CreateSidePanelBand(login_, nullptr, nullptr, IID_IDeskBand, made.ReceiveVoid());
    EXPECT_EQ(hr, S_OK) << Name(band);
    bands_.push_back(made);
    return made;
  }
  // A band sited on the plain parent.
  ComPtr<IDeskBand> MakeSited(Band band) {
    ComPtr<IDeskBand> made = Make(band);
    // The cast names one interface base of the site for the conversion to the IUnknown that
    // SetSite takes.
    EXPECT_EQ(made.As<IObjectWithSite>()->SetSite(static_cast<IOleWindow*>(site_.Get())), S_OK) << Name(band);
    return made;
  }
  // Asks the band itself, so the answer is whatever its content reports at that moment. A failed
  // call is recorded as a test failure and gives null.
  static HWND WindowOf(const ComPtr<IDeskBand>& band) {
    HWND window = nullptr;
    EXPECT_EQ(band->GetWindow(&window), S_OK);
    return window;
  }
  // A window that stands for the hub: it records the application messages it receives.
  HWND MakeHub() { return hub_messages_.Create("hub", WS_CHILD, parent_, 0, 0, {0, 0, 1, 1}); }

  // Members are destroyed in reverse order, so the home outlasts the login state, the site and the
  // bands declared below it.
  TestHome home_;
  LoginState login_;
  Automation automation_;
  HWND parent_ = nullptr;
  ComPtr<BandSite> site_;
  std::vector<ComPtr<IDeskBand>> bands_;
  // The range starts at WM_APP, which keeps the system's own window messages out of the record;
  // the tests can then compare the whole list of messages exactly.
  MessageRecorder hub_messages_ = MessageRecorder::Between(WM_APP, 0xFFFF);
  LONG locks_before_ = 0;
};

constexpr Band kBothBands[] = {Band::kToolbar, Band::kSidePanel};

// By the rules of COM, asking any interface of an object for IUnknown must give the same pointer.
// An unaggregated band keeps this by answering IID_IUnknown with its inner unknown, whichever
// interface was asked.
TEST_F(BandTest, AnswersItsInterfacesWithOneIdentityAndHoldsAModuleLock) {
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    ComPtr<IDeskBand> object = Make(band);
    EXPECT_EQ(ModuleLockCount().Count(), locks_before_ + 1);
    ComPtr<IUnknown> identity = object.As<IUnknown>();
    ASSERT_TRUE(identity);
    const bool toolbar = band == Band::kToolbar;
    EXPECT_EQ(object.As<IDockingWindow>().As<IUnknown>(), identity);
    EXPECT_EQ(object.As<IOleWindow>().As<IUnknown>(), identity);
    EXPECT_EQ(object.As<IObjectWithSite>().As<IUnknown>(), identity);
    EXPECT_EQ(object.As<IPersistStream>().As<IUnknown>(), identity);
    EXPECT_EQ(object.As<IPersist>().As<IUnknown>(), identity);
    EXPECT_EQ(bool(object.As<IInputObject>()), !toolbar) << "only the side panel takes the keyboard";
    EXPECT_EQ(bool(object.As<ITBARTavisko>()), toolbar);
    EXPECT_EQ(bool(object.As<IVBANDTavisko>()), !toolbar);
    // Find tries the band's listed bases one after another and ends with null, which becomes
    // E_NOINTERFACE and here an empty pointer.
    EXPECT_FALSE(object.As<IOleCommandTarget>());

    ComPtr<IDispatch> dispatch = object.As<IDispatch>();
    ASSERT_TRUE(dispatch);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    DispatchArguments none;
    // The band's dispatch interface describes no methods, so even the id 1 has no member behind
    // it.
    EXPECT_EQ(dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, none.Get(), nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    // GetIDsOfNames takes pointers to writable characters, so the name needs a buffer of its own
    // and cannot be a literal.
    std::u16string name = u"Anything";
    LPOLESTR names[] = {name.data()};
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);

    CLSID clsid{};
    EXPECT_EQ(object.As<IPersistStream>()->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, toolbar ? CLSID_TBARTavisko : CLSID_VBANDTavisko);
    EXPECT_EQ(object.As<IPersistStream>()->IsDirty(), S_FALSE);
    EXPECT_EQ(object.As<IPersistStream>()->GetSizeMax(nullptr), E_NOTIMPL);
    EXPECT_EQ(object->ResizeBorderDW(nullptr, nullptr, FALSE), E_NOTIMPL);
    EXPECT_EQ(object->ContextSensitiveHelp(TRUE), S_OK);
    // Four references hold the band: the one in bands_, object, identity and dispatch. Its
    // destructor gives the lock back only when the last is gone, and the next round counts from
    // the same baseline.
    bands_.clear();
    object.Reset();
    identity.Reset();
    dispatch.Reset();
    EXPECT_EQ(ModuleLockCount().Count(), locks_before_);
  }
}

// Aggregated, a band has two faces: its inner unknown looks up the band's own interfaces, while
// the IUnknown methods of those interfaces forward to the outer object.
TEST_F(BandTest, AggregatedBandDelegatesToItsOuterObject) {
  // Any object serves as the outer one; the band site has interfaces a band lacks.
  IUnknown* outer = static_cast<IOleWindow*>(site_.Get());
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    auto create = [&](REFIID riid, void** ppv) {
      return band == Band::kToolbar ? CreateToolbarBand(login_, nullptr, outer, riid, ppv)
                                    : CreateSidePanelBand(login_, nullptr, outer, riid, ppv);
    };
    // Starts out non-null, pointing at itself, so the null check below shows that the factory
    // cleared the result before it refused.
    void* refused = &refused;
    EXPECT_EQ(create(IID_IDeskBand, &refused), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(refused, nullptr);

    ComPtr<IUnknown> inner;
    // With an outer object IID_IUnknown is the only request accepted. The pointer received is the
    // inner unknown, and its one reference is what keeps the band alive.
    ASSERT_EQ(create(IID_IUnknown, inner.ReceiveVoid()), S_OK);
    EXPECT_EQ(ModuleLockCount().Count(), locks_before_ + 1);
    // The lookup runs in the inner unknown, but the AddRef on the interface it found is forwarded,
    // so this reference is counted on the site and not on the band.
    ComPtr<IDeskBand> desk_band = inner.As<IDeskBand>();
    ASSERT_TRUE(desk_band);
    // The band's interfaces answer for the outer object.
    EXPECT_EQ(desk_band.As<IUnknown>(), site_.As<IUnknown>());
    // The band has no IServiceProvider of its own; an answer can come only from the outer object.
    EXPECT_TRUE(desk_band.As<IServiceProvider>());
    // This pointer must go before inner. Its reference does not hold the band, so releasing inner
    // first would delete the band while desk_band still points into it.
    desk_band.Reset();
    inner.Reset();
    EXPECT_EQ(ModuleLockCount().Count(), locks_before_);
  }
}

// The answers to a null pointer differ by method: GetWindow reports E_INVALIDARG, GetSite reports
// E_POINTER, and GetBandInfo takes it as nothing to fill and succeeds.
TEST_F(BandTest, NullOutPointers) {
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    ComPtr<IDeskBand> object = MakeSited(band);
    EXPECT_EQ(object->GetWindow(nullptr), E_INVALIDARG);
    EXPECT_EQ(object->GetBandInfo(0, DBIF_VIEWMODE_NORMAL, nullptr), S_OK);
    EXPECT_EQ(object.As<IObjectWithSite>()->GetSite(IID_IUnknown, nullptr), E_POINTER);
  }
}

// Every field of a band description set to a value no band reports.
DESKBANDINFO Untouched(DWORD mask) {
  DESKBANDINFO info{};
  info.dwMask = mask;
  // The same values as kSame below, which the cases use for a point that must stay as it was.
  info.ptMinSize = info.ptMaxSize = info.ptIntegral = info.ptActual = {7, 7};
  std::u16string before = u"before";
  // Copies the six letters without a terminator; the zeroed structure supplies it.
  std::copy(before.begin(), before.end(), info.wszTitle);
  info.dwModeFlags = 0x7777;
  info.crBkgnd = 0x123456;
  return info;
}

std::string Title(const DESKBANDINFO& info) { return Utf16ToUtf8(std::u16string(info.wszTitle)); }

constexpr POINTL kSame{7, 7};
// A width is never negative, so the marker cannot be mistaken for a real one.
constexpr LONG kButtons = -100;  // stands for the sum of the toolbar's button widths

// One request and the whole description expected after it, starting from Untouched(mask). Fields
// that were not asked for are listed with their starting values, so a stray write fails the case.
struct BandInfoCase {
  Band band;
  DWORD mask;
  POINTL min, max, integral, actual;
  DWORD mode_flags;
  // The band edits the mask as its answer: DBIM_BKCOLOR is taken out, which tells the host that no
  // background colour was given.
  DWORD mask_after;
};

TEST_F(BandTest, GetBandInfoFillsWhatTheMaskAsks) {
  // DBIM_TITLE is left out, because each case also expects the title to stay "before"; titles have
  // a test of their own.
  constexpr DWORD kAll = DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL | DBIM_MODEFLAGS | DBIM_BKCOLOR;
  // The bands differ on the two sizes. Asked for DBIM_ACTUAL alone, the toolbar also changes
  // ptMaxSize from {7, 7} to {-1, 24}, while the side panel sets ptActual to {250, 20} and leaves
  // ptMaxSize at {7, 7}.
  const BandInfoCase cases[] = {
      {Band::kToolbar, DBIM_MINSIZE, {0, 24}, kSame, kSame, kSame, 0x7777, DBIM_MINSIZE},
      // Either of the two sizes sets both.
      {Band::kToolbar, DBIM_MAXSIZE, kSame, {-1, 24}, kSame, {kButtons, 24}, 0x7777, DBIM_MAXSIZE},
      {Band::kToolbar, DBIM_ACTUAL, kSame, {-1, 24}, kSame, {kButtons, 24}, 0x7777, DBIM_ACTUAL},
      {Band::kToolbar, DBIM_INTEGRAL, kSame, kSame, {1, 1}, kSame, 0x7777, DBIM_INTEGRAL},
      {Band::kToolbar, DBIM_MODEFLAGS, kSame, kSame, kSame, kSame, 0x88, DBIM_MODEFLAGS},
      {Band::kToolbar, DBIM_BKCOLOR, kSame, kSame, kSame, kSame, 0x7777, 0},
      {Band::kToolbar, kAll, {0, 24}, {-1, 24}, {1, 1}, {kButtons, 24}, 0x88, kAll & ~DBIM_BKCOLOR},
      {Band::kSidePanel, DBIM_MINSIZE, {250, 100}, kSame, kSame, kSame, 0x7777, DBIM_MINSIZE},
      {Band::kSidePanel, DBIM_MAXSIZE, kSame, {0, -1}, kSame, kSame, 0x7777, DBIM_MAXSIZE},
      {Band::kSidePanel, DBIM_ACTUAL, kSame, kSame, kSame, {250, 20}, 0x7777, DBIM_ACTUAL},
      {Band::kSidePanel, DBIM_INTEGRAL, kSame, kSame, {1, 1}, kSame, 0x7777, DBIM_INTEGRAL},
      {Band::kSidePanel, DBIM_MODEFLAGS, kSame, kSame, kSame, kSame, 0x8, DBIM_MODEFLAGS},
      {Band::kSidePanel, DBIM_BKCOLOR, kSame, kSame, kSame, kSame, 0x7777, 0},
      {Band::kSidePanel, kAll, {250, 100}, {0, -1}, {1, 1}, {250, 20}, 0x8, kAll & ~DBIM_BKCOLOR},
  };
  ComPtr<IDeskBand> toolbar = MakeSited(Band::kToolbar);
  ComPtr<IDeskBand> side_panel = MakeSited(Band::kSidePanel);
  HWND control = WindowOf(toolbar);
  LONG buttons_width = 0;
  // The expected width is measured from the control and not written down, because it depends on
  // labels and font. The count includes separators, so their widths are part of the sum.
  for (LRESULT i = 0; i < SendMessageA(control, TB_BUTTONCOUNT, 0, 0); ++i) {
    RECT item{};
    ASSERT_TRUE(SendMessageA(control, TB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)));
    buttons_width += item.right - item.left;
  }
  // A sum of 0 would equal what a toolbar without buttons reports, and the width checks would
  // prove nothing.
  ASSERT_GT(buttons_width, 0);
  auto expect_point = [&](POINTL got, POINTL want, const char* what) {
    // Swaps the marker for the measured width, so {kButtons, 24} with buttons 400 wide in all
    // would be compared as {400, 24}.
    if (want.x == kButtons) want.x = buttons_width;
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
  };
  for (const BandInfoCase& c : cases) {
    SCOPED_TRACE(std::string(Name(c.band)) + " mask " + std::to_string(c.mask));
    DESKBANDINFO info = Untouched(c.mask);
    ASSERT_EQ((c.band == Band::kToolbar ? toolbar : side_panel)->GetBandInfo(3, DBIF_VIEWMODE_NORMAL, &info), S_OK);
    expect_point(info.ptMinSize, c.min, "minimum");
    expect_point(info.ptMaxSize, c.max, "maximum");
    expect_point(info.ptIntegral, c.integral, "step");
    expect_point(info.ptActual, c.actual, "actual");
    EXPECT_EQ(info.dwModeFlags, c.mode_flags);
    EXPECT_EQ(info.dwMask, c.mask_after);
    EXPECT_EQ(info.crBkgnd, 0x123456u);
    EXPECT_EQ(Title(info), "before") << "not asked for";
  }

  // A toolbar without buttons is 0 wide.
  while (SendMessageA(control, TB_BUTTONCOUNT, 0, 0) > 0) SendMessageA(control, TB_DELETEBUTTON, 0, 0);
  // Filled afresh with 7s, so the 0 expected below must have been written by this call.
  DESKBANDINFO info = Untouched(DBIM_ACTUAL);
  ASSERT_EQ(toolbar->GetBandInfo(0, DBIF_VIEWMODE_NORMAL, &info), S_OK);
  EXPECT_EQ(info.ptActual.x, 0);
  EXPECT_EQ(info.ptActual.y, 24);
}

// The side panel's title is "Tavisko!" in every case. The toolbar gives it only when the setting
// is present and not 0; otherwise it leaves the title field alone, which shows as "before".
TEST_F(BandTest, TitleFollowsTheProductLabelSettingOnTheToolbarOnly) {
  // The order counts, because the settings pile up from case to case. The first case needs a home
  // without a settings key, and the second creates the key by writing a different setting.
  const struct {
    const char* what;
    std::function<void()> setting;
    const char* toolbar_title;
  } cases[] = {
      {"no settings key", [] {}, "before"},
      {"setting absent", [] { WriteNumberSetting(kGenDisplayToolbarLabels, 1); }, "before"},
      {"setting 0", [] { WriteNumberSetting(kGenDisplayProductLabel, 0); }, "before"},
      {"setting 1", [] { WriteNumberSetting(kGenDisplayProductLabel, 1); }, "Tavisko!"},
      {"setting 2", [] { WriteNumberSetting(kGenDisplayProductLabel, 2); }, "Tavisko!"},
  };
  // Made once, before any setting is written, so a title that changes between cases shows that the
  // setting is read at each call. No site is needed, since the title does not depend on a window.
  ComPtr<IDeskBand> toolbar = Make(Band::kToolbar);
  ComPtr<IDeskBand> side_panel = Make(Band::kSidePanel);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setting();
    DESKBANDINFO info = Untouched(DBIM_TITLE);
    ASSERT_EQ(toolbar->GetBandInfo(0, DBIF_VIEWMODE_NORMAL, &info), S_OK);
    EXPECT_EQ(Title(info), c.toolbar_title);
    info = Untouched(DBIM_TITLE);
    ASSERT_EQ(side_panel->GetBandInfo(0, DBIF_VIEWMODE_VERTICAL, &info), S_OK);
    EXPECT_EQ(Title(info), "Tavisko!");
  }
}

TEST_F(BandTest, SetSiteFailsWithoutAWindowOrInputSite) {
  // A handle that was valid once. The site still hands it out, so it is the IsWindow check in
  // SetBandSite that must reject it.
  HWND gone = CreatePlainWindow("gone", WS_OVERLAPPEDWINDOW, {0, 0, 10, 10});
  DestroyWindow(gone);
  const struct {
    const char* what;
    ComPtr<IUnknown> site;
    HRESULT result;
    // Whether the band has its windows afterwards. This is separate from the result: a site
    // without IInputObjectSite fails only after both windows were made.
    bool windows;
  } cases[] = {
      {"no IOleWindow", MakeComObject<InputOnlySite>().As<IUnknown>(), E_FAIL, false},
      {"parent not a window", MakeComObject<BandSite>(gone, nullptr, nullptr).As<IUnknown>(), E_FAIL, false},
      {"no IInputObjectSite", MakeComObject<WindowOnlySite>(parent_).As<IUnknown>(), E_FAIL, true},
      {"the browser's site", site_.As<IUnknown>(), S_OK, true},
  };
  for (Band band : kBothBands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(Name(band)) + ", " + c.what);
      // Each case needs a new band, because windows made for one site stay with the band and would
      // hide that a later site produced none.
      ComPtr<IDeskBand> object = Make(band);
      auto with_site = object.As<IObjectWithSite>();
      EXPECT_EQ(with_site->SetSite(c.site.Get()), c.result);

      HWND content = WindowOf(object);
      EXPECT_EQ(IsWindow(content) != FALSE, c.windows);
      ComPtr<IUnknown> got;
      // GetSite answers from the stored IInputObjectSite, so after a failed SetSite it has nothing
      // to give, even when the windows exist.
      EXPECT_EQ(with_site->GetSite(IID_IUnknown, got.ReceiveVoid()), SUCCEEDED(c.result) ? S_OK : E_FAIL);
      EXPECT_EQ(got.Get() != nullptr, SUCCEEDED(c.result));
      if (!c.windows) continue;

      // The content stands in a hidden reflector that covers the parent.
      HWND reflector = GetParent(content);
      EXPECT_EQ(automation_.ClassName(reflector),
                band == Band::kToolbar ? kToolbarReflectorClass : kSidebarReflectorClass);
      EXPECT_EQ(GetParent(reflector), parent_);
      // Compares the whole style and not one bit: WS_VISIBLE would show the reflector, and a
      // border would make its client area smaller than the parent's.
      EXPECT_EQ(GetWindowLongPtrA(reflector, GWL_STYLE), WS_CHILD);
      RECT area{};
      GetClientRect(reflector, &area);
      EXPECT_EQ(area.right, 800);
      EXPECT_EQ(area.bottom, 60);
      EXPECT_EQ(automation_.ClassName(content), band == Band::kToolbar ? "TaviskoToolbarCtrl" : "SysTreeView32");
    }
  }
}

// A null site makes SetBandSite drop the input site and return at once. That is why GetSite fails
// afterwards while GetWindow still gives the same window.
TEST_F(BandTest, NullSiteLeavesBothWindows) {
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    ComPtr<IDeskBand> object = MakeSited(band);
    HWND content = WindowOf(object);
    HWND reflector = GetParent(content);
    auto with_site = object.As<IObjectWithSite>();
    EXPECT_EQ(with_site->SetSite(nullptr), S_OK);
    EXPECT_TRUE(IsWindow(content));
    EXPECT_TRUE(IsWindow(reflector));
    EXPECT_EQ(WindowOf(object), content);
    ComPtr<IUnknown> got;
    EXPECT_EQ(with_site->GetSite(IID_IUnknown, got.ReceiveVoid()), E_FAIL);
    // Released, the band takes both windows with it.
    bands_.clear();
    object.Reset();
    // The last of the three references, after bands_ and object; the band's destructor runs here.
    with_site.Reset();
    EXPECT_FALSE(IsWindow(content));
    EXPECT_FALSE(IsWindow(reflector));
  }
}

// The toolbar band's control outlives CloseDW, while the side panel's tree is destroyed by it, so
// a handle to the tree must not be used after a close.
TEST_F(BandTest, CloseDestroysOnlyTheSidePanelTree) {
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    ComPtr<IDeskBand> object = MakeSited(band);
    HWND content = WindowOf(object);
    EXPECT_EQ(object->CloseDW(0), S_OK);
    EXPECT_EQ(IsWindow(content) != FALSE, band == Band::kToolbar);
    EXPECT_EQ(object->CloseDW(0), S_OK) << "a second close finds nothing to destroy";
  }
}

TEST_F(BandTest, ShowDWShowsAndHidesTheContent) {
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    ComPtr<IDeskBand> object = MakeSited(band);
    HWND content = WindowOf(object);
    // Each show follows a hide, so the visible bit has to change every time. The 2 checks that a
    // value other than TRUE also shows the content.
    for (BOOL show : {FALSE, TRUE, FALSE, 2}) {
      EXPECT_EQ(object->ShowDW(show), S_OK);
      // Reads the style bit because IsWindowVisible also needs every ancestor to be visible, and
      // the content stands in a hidden reflector.
      EXPECT_EQ((GetWindowLongPtrA(content, GWL_STYLE) & WS_VISIBLE) != 0, show != FALSE) << show;
    }
  }
}

// HasFocusIO is asked before and after the tree gets the focus. In between, UIActivateIO(FALSE)
// must succeed without moving the focus to the tree.
TEST_F(BandTest, SidePanelTakesTheFocusButTranslatesNoKeys) {
  ComPtr<IDeskBand> object = MakeSited(Band::kSidePanel);
  auto input = object.As<IInputObject>();
  ASSERT_TRUE(input);
  HWND tree = WindowOf(object);
  EXPECT_EQ(input->HasFocusIO(), S_FALSE);
  EXPECT_EQ(input->UIActivateIO(FALSE, nullptr), S_OK);
  EXPECT_NE(GetFocus(), tree);
  EXPECT_EQ(input->UIActivateIO(TRUE, nullptr), S_OK);
  EXPECT_EQ(GetFocus(), tree);
  EXPECT_EQ(input->HasFocusIO(), S_OK);
  MSG key{tree, WM_KEYDOWN, 'C', 0, 0, {}};
  EXPECT_EQ(input->TranslateAcceleratorIO(&key), S_FALSE) << "the key goes on to the tree";
}

// The toolbar's button arrangement under the settings key.
TEST_F(BandTest, ToolbarArrangementIsSavedAndRestoredInTheSettings) {
  // Left without a site at first, so the calls below run while there is no control whose buttons
  // could be saved or restored.
  ComPtr<IDeskBand> object = Make(Band::kToolbar);
  auto persist = object.As<IPersistStream>();
  auto stream = MakeComObject<MemoryStream>();
  // Creates the settings key. Save does not create it, so without this line the missing toolbar
  // key below would prove nothing about the missing window.
  WriteNumberSetting(kGenDisplayToolbarLabels, 1);
  // Before the window exists neither does anything.
  EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  EXPECT_EQ(persist->Load(stream.Get()), S_OK);
  EXPECT_FALSE(SettingsKeyExists(kToolbarSubKey));

  ASSERT_EQ(object.As<IObjectWithSite>()->SetSite(static_cast<IOleWindow*>(site_.Get())), S_OK);
  HWND control = WindowOf(object);
  // Reads the row from the live control, left to right, as command ids; a separator shows as 0.
  auto commands = [&] {
    std::vector<int> row;
    for (LRESULT i = 0; i < SendMessageA(control, TB_BUTTONCOUNT, 0, 0); ++i) {
      TBBUTTON32 button{};
      SendMessageA(control, TB_GETBUTTON, i, reinterpret_cast<LPARAM>(&button));
      row.push_back(button.idCommand);
    }
    return row;
  };
  // Login, Fill, Save, separator, Window, separator, Settings, Help.
  WriteTextSetting(kGenVisibleButtonsArray, "111000111");
  // The nine digits stand for the commands 105 to 113 in order. In "111000111" the zeros at places
  // four to six drop 108, 109 and 110, which leaves the row expected below.
  SendMessageA(control, TOOLBAR_REBUILD, 0, 0);
  const std::vector<int> saved = commands();
  ASSERT_EQ(saved, (std::vector<int>{105, 106, 107, 0, 111, 0, 112, 113}));
  EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  EXPECT_TRUE(SettingsKeyExists(kToolbarSubKey));

  WriteTextSetting(kGenVisibleButtonsArray, "111111111");
  // Brings back the full row of nine buttons and three separators, so that Load has a different
  // row to replace.
  SendMessageA(control, TOOLBAR_REBUILD, 0, 0);
  ASSERT_EQ(commands().size(), 12u);
  EXPECT_EQ(persist->Load(stream.Get()), S_OK);
  // The setting still asks for all nine buttons, so the shorter row can come only from what Save
  // stored.
  EXPECT_EQ(commands(), saved);
  ULARGE_INTEGER size{};
  // Moving by zero from the end gives the end's position, which is the size of the stream.
  EXPECT_EQ(stream->Seek({}, STREAM_SEEK_END, &size), S_OK);
  EXPECT_EQ(size.QuadPart, 0u) << "the stream is not used";
}

// No setting is written here, so the settings key is missing at the start. Save has to come first:
// Load creates the key, and the check that Save does not would fail after it.
TEST_F(BandTest, ToolbarSaveOnlyOpensTheSettingsKeyAndLoadCreatesIt) {
  ComPtr<IDeskBand> object = MakeSited(Band::kToolbar);
  auto persist = object.As<IPersistStream>();
  auto stream = MakeComObject<MemoryStream>();
  EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  EXPECT_FALSE(SettingsKeyExists());
  EXPECT_EQ(persist->Load(stream.Get()), S_OK);
  EXPECT_TRUE(SettingsKeyExists());
  EXPECT_EQ(SendMessageA(WindowOf(object), TB_BUTTONCOUNT, 0, 0), 12) << "nothing saved, nothing changed";
}

// What a click on each button of the control sends (the hub has it before the click
// returns) or posts (the hub has it when this thread reads its queue) to the hub while
// the control stands in its reflector.
struct ClickCase {
  const char* what;
  std::vector<std::pair<UINT, WPARAM>> before;  // sent to the control first
  int command;
  UINT hub_message;  // 0: the hub hears nothing
  WPARAM wParam;
  // The Explorer click is kSent here because hub and control share this thread; in a real browser
  // window, where the click is handled on another thread, the same message is recorded as
  // kSentOther.
  Delivery delivery;
};

TEST_F(BandTest, ClicksComeBackReflectedAndReachTheHub) {
  // Explorer asks for the opposite of the state the control was last told. It sends 1 at first, 0
  // after state 1, and 1 again after state 2, which counts as hidden.
  const ClickCase cases[] = {
      {"Login", {}, kCmdLogin, HUB_LOGIN_TOGGLE, 0, Delivery::kPosted},
      {"Fill", {}, kCmdFill, HUB_FILL_FORMS, 0, Delivery::kPosted},
      {"Save", {}, kCmdSave, HUB_SAVE_FORMS, 0, Delivery::kPosted},
      {"Content", {}, kCmdContent, HUB_CONTENT_START, 1, Delivery::kPosted},
      {"Explorer while hidden", {}, kCmdExplorer, HUB_SHOW_SIDE_PANEL, 1, Delivery::kSent},
      {"Explorer while shown", {{TOOLBAR_SIDE_PANEL_STATE, 1}}, kCmdExplorer, HUB_SHOW_SIDE_PANEL, 0, Delivery::kSent},
      {"Explorer after hidden again",
       {{TOOLBAR_SIDE_PANEL_STATE, 1}, {TOOLBAR_SIDE_PANEL_STATE, 2}},
       kCmdExplorer,
       HUB_SHOW_SIDE_PANEL,
       1,
       Delivery::kSent},
      {"Document", {}, kCmdDocument, HUB_DOCUMENT_DEFAULT, 0, Delivery::kPosted},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new band for each case, so a side panel state told to one control does not carry over to
    // the next.
    ComPtr<IDeskBand> object = MakeSited(Band::kToolbar);
    HWND control = WindowOf(object);
    HWND hub = MakeHub();
    SendMessageA(control, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub), 0);
    for (auto [message, wParam] : c.before) SendMessageA(control, message, wParam, 0);
    // Empties the record, so that only what the click causes is compared.
    hub_messages_.Take();
    ASSERT_TRUE(automation_.ClickToolbarButton(control, c.command));
    // Posted messages reach the hub's window only when this thread reads its queue; a sent one is
    // already recorded.
    win_test::Pump();
    std::vector<Recorded> expected;
    if (c.hub_message != 0) expected.push_back({hub, c.hub_message, c.wParam, 0, c.delivery});
    // The whole list is compared, so a second or unexpected message fails the case as well.
    EXPECT_EQ(hub_messages_.Take(), expected);
    DestroyWindow(hub);
  }
}

// Settings opens the options sheet on its first page itself, with or without a hub,
// and tells the hub nothing.
TEST_F(BandTest, SettingsOpensTheOptionsSheetWithoutTheHub) {
  ComPtr<IDeskBand> object = MakeSited(Band::kToolbar);
  HWND control = WindowOf(object);
  TestModalHandlers handlers;
  for (bool with_hub : {false, true}) {
    SCOPED_TRACE(with_hub ? "with a hub" : "before the hub");
    // The window exists in both rounds; in the first the control is not told about it.
    HWND hub = MakeHub();
    if (with_hub) SendMessageA(control, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub), 0);
    hub_messages_.Take();
    std::string shown;
    // Set before the click, because the sheet is modal and the click returns only once it is
    // closed. The handler keeps the sheet's text for the check and then cancels.
    handlers.WhenTitled("Tavisko! Advanced Settings", [&](const Automation& user, HWND sheet) {
      shown = RenderWindow(sheet);
      user.AnswerDialog(sheet, IDCANCEL);
    });
    ASSERT_TRUE(automation_.ClickToolbarButton(control, kCmdSettings));
    win_test::Pump();
    EXPECT_NE(shown.find("Tabs: [General]"), std::string::npos) << shown;
    EXPECT_TRUE(hub_messages_.Take().empty());
    DestroyWindow(hub);
  }
}

TEST_F(BandTest, OnlyTheLowWordOfACommandCountsAndTheMenuArrowsOpenTheirMenus) {
  ComPtr<IDeskBand> object = MakeSited(Band::kToolbar);
  HWND control = WindowOf(object);
  HWND reflector = GetParent(control);
  HWND hub = MakeHub();
  SendMessageA(control, TOOLBAR_SET_HUB, reinterpret_cast<WPARAM>(hub), 0);
  // The high word 7 is not BN_CLICKED, which is 0, yet the command must still count as a click on
  // Fill.
  EXPECT_EQ(SendMessageA(reflector, WM_COMMAND, MAKEWPARAM(kCmdFill, 7), reinterpret_cast<LPARAM>(control)), 0);
  win_test::Pump();
  EXPECT_EQ(hub_messages_.Take(), (std::vector<Recorded>{{hub, HUB_FILL_FORMS, 0, 0, Delivery::kPosted}}));

  // Drop-down requests, clicked and reflected: the Login, Document, Content and Window
  // arrows open their menus (closed without a choice); a request for a button without
  // one opens nothing.
  auto drop_down = [&](int command) {
    EXPECT_TRUE(automation_.ClickToolbarDropDown(control, command)) << command;
    NMTOOLBARA request{};
    // The reflector finds the child to send a notification back to in this header, so it must name
    // the control.
    request.hdr = {control, 0, TBN_DROPDOWN};
    request.iItem = command;
    // The second of two ways to the same menu: the first goes through a real click on the arrow,
    // this one through a notification built by hand.
    EXPECT_EQ(SendMessageA(reflector, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), TBDDRET_DEFAULT);
  };
  const std::pair<int, const char*> menus_of[] = {{kCmdLogin, "Open Default Database"},
                                                  {kCmdDocument, "Save Page as Plain Text"},
                                                  {kCmdContent, "Search This Page"},
                                                  {kCmdWindow, "Tile all Browser Windows"}};
  for (const auto& [command, item] : menus_of) {
    SCOPED_TRACE(item);
    TestModalHandlers handlers;
    std::vector<std::string> menus;
    // Two menus open for each command, one for the click and one for the request sent to the
    // reflector, so two handlers are set.
    for (int i = 0; i < 2; ++i) {
      handlers.WhenClass(kMenuWindowClass, [&](const Automation& automation, HWND modal) {
        menus.push_back(RenderWindow(modal));
        automation.DismissMenu(modal);
      });
    }
    drop_down(command);
    ASSERT_EQ(menus.size(), 2u);
    for (const std::string& menu : menus) EXPECT_NE(menu.find(item), std::string::npos) << menu;
  }
  int modal_windows = 0;
  // Counts every modal window from here on, so a menu opened for Explorer would show even though
  // no handler waits for it.
  SetModalHook([&](HWND) { ++modal_windows; });
  NMTOOLBARA request{};
  request.hdr = {control, 0, TBN_DROPDOWN};
  request.iItem = kCmdExplorer;
  EXPECT_EQ(SendMessageA(reflector, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&request)), TBDDRET_DEFAULT);
  // The hook refers to a local variable and must be taken out before the test returns.
  SetModalHook({});
  win_test::Pump();
  EXPECT_EQ(modal_windows, 0);
  // The record was last emptied after the Fill command, so this also shows that the four menus
  // closed without a choice told the hub nothing.
  EXPECT_EQ(hub_messages_.Take(), std::vector<Recorded>{});
  DestroyWindow(hub);
}

TEST_F(BandTest, CommandsBeforeTheHubIsKnownAreLost) {
  ComPtr<IDeskBand> object = MakeSited(Band::kToolbar);
  ASSERT_TRUE(automation_.ClickToolbarButton(WindowOf(object), kCmdFill));
  MSG msg;
  // Posting to a null window puts the message in the thread's own queue. The filter -1 picks out
  // just such messages, so a command posted to the missing hub would be found here.
  EXPECT_FALSE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE)) << "nothing posted to the thread";
}

// A reflected message carries the original number plus OCM__BASE. The offset has to come off
// before the default handling, which knows only the original number.
TEST_F(BandTest, UnhandledReflectedMessagesGetTheDefaultHandlingOfTheOriginal) {
  ComPtr<IDeskBand> object = MakeSited(Band::kToolbar);
  HWND control = WindowOf(object);
  // WM_SETTEXT reflected: the default handling of WM_SETTEXT sets the window text.
  SendMessageA(control, OCM__BASE + WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed"));
  EXPECT_EQ(automation_.Text(control), "renamed");
}

// A child's notifications, sent to a reflector, come back to the child reflected.
std::vector<UINT>* g_child_saw = nullptr;
// The procedure that ChildRecorder replaced. It is a global, like g_child_saw, because a window
// procedure gets no pointer of the test's; both are valid only while the recorder is installed.
WNDPROC g_child_proc = nullptr;
LRESULT CALLBACK ChildRecorder(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Only reflected messages are recorded and answered here. The rest goes on to the old procedure,
  // so the control keeps working meanwhile.
  if (message >= OCM__BASE && g_child_saw != nullptr) {
    g_child_saw->push_back(message);
    // A marker: when SendMessageA on the reflector gives 42, the child's answer has travelled back
    // through the reflector.
    return 42;
  }
  return CallWindowProcA(g_child_proc, hwnd, message, wParam, lParam);
}

TEST_F(BandTest, ReflectorsSendNotificationsBackToTheChild) {
  for (Band band : kBothBands) {
    SCOPED_TRACE(Name(band));
    ComPtr<IDeskBand> object = MakeSited(band);
    HWND child = WindowOf(object);
    HWND reflector = GetParent(child);
    std::vector<UINT> saw;
    g_child_saw = &saw;
    g_child_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChildRecorder)));
    // WM_NOTIFY names its sender inside this header, while the other messages below carry the
    // child's handle in lParam. The reflector has to find the child both ways.
    NMHDR header{child, 0, 0u - 2u};
    const auto from_child = reinterpret_cast<LPARAM>(child);
    EXPECT_EQ(SendMessageA(reflector, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), from_child), 42);
    EXPECT_EQ(SendMessageA(reflector, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 42);
    EXPECT_EQ(SendMessageA(reflector, WM_VSCROLL, 0, from_child), 42);
    EXPECT_EQ(SendMessageA(reflector, WM_HSCROLL, 0, from_child), 42);
    EXPECT_EQ(SendMessageA(reflector, WM_CTLCOLOREDIT, 0, from_child), 42);
    // Each number is the original plus 0x2000, so WM_COMMAND, 0x0111, arrives as 0x2111. The order
    // is the order of sending.
    EXPECT_EQ(saw, (std::vector<UINT>{WM_COMMAND + 0x2000, WM_NOTIFY + 0x2000, WM_VSCROLL + 0x2000,
                                      WM_HSCROLL + 0x2000, WM_CTLCOLOREDIT + 0x2000}));
    // Put back before the band dies, so that the control's own procedure handles its destruction,
    // and before `saw`, which g_child_saw points to, goes out of scope.
    SetWindowLongPtrA(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_child_proc));
    g_child_saw = nullptr;
  }
}

// The side panel tells the toolbar control of its browser window whether it is shown.
// A real browser window gives the side panel its frame; the toolbar control stands in
// that frame as the toolbar band would put it there.
TEST_F(BandTest, SidePanelReportsShownOnlyForExactlyOne) {
  BrowserWindow window;
  ASSERT_EQ(OpenBrowserWindow("", &window), S_OK);
  auto control = std::make_unique<CToolbarCtrl>(login_, nullptr);
  HWND toolbar = control->Create(window.frame);
  ASSERT_NE(toolbar, nullptr);
  // This site also gets the browser, through which the panel can reach the frame that holds the
  // toolbar control; the fixture's own site has none.
  auto site = MakeComObject<BandSite>(parent_, window.browser.Get(), nullptr);
  ComPtr<IDeskBand> panel;
  ASSERT_EQ(CreateSidePanelBand(login_, nullptr, nullptr, IID_IDeskBand, panel.ReceiveVoid()), S_OK);
  ASSERT_EQ(panel.As<IObjectWithSite>()->SetSite(static_cast<IOleWindow*>(site.Get())), S_OK);
  HWND tree = WindowOf(panel);

  // The show value has two readings: any of the non-zero values makes the tree visible, but only
  // exactly 1 reports it as shown. After the 2 the toolbar goes back to not shown although the
  // tree stays visible, and the next 1 sets it again.
  const struct {
    BOOL show;
    bool tree_visible;
    bool toolbar_told_shown;
  } cases[] = {{1, true, true}, {2, true, false}, {1, true, true}, {0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.show);
    EXPECT_EQ(panel->ShowDW(c.show), S_OK);
    EXPECT_EQ((GetWindowLongPtrA(tree, GWL_STYLE) & WS_VISIBLE) != 0, c.tree_visible);
    win_test::Pump();  // the state is posted
    EXPECT_EQ(control->explorer_shown(), c.toolbar_told_shown);
    std::optional<ToolbarButtonState> explorer = automation_.ToolbarButton(toolbar, kCmdExplorer);
    ASSERT_TRUE(explorer);
    EXPECT_EQ(explorer->state, c.toolbar_told_shown ? TBSTATE_ENABLED | TBSTATE_CHECKED : TBSTATE_ENABLED);
  }
  // Taken down from the inside out: the panel loses its site and is released, the site is
  // detached, and the control follows. The browser is closed last, because the panel was reporting
  // into its frame.
  panel.As<IObjectWithSite>()->SetSite(nullptr);
  panel.Reset();
  site->Detach();
  // The control's window is a child of the browser's frame, so it is removed while that frame
  // still exists.
  control.reset();
  window.browser->Quit();
  window.browser.Reset();
  // The browser window runs on a thread of its own; waiting for its end, for at most ten seconds,
  // keeps it from running on into the next test.
  EXPECT_EQ(WaitForSingleObject(window.thread, 10000), WAIT_OBJECT_0);
  CloseHandle(window.thread);
}

}  // namespace
