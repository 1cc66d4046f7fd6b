/*
 * Hosts the registered extensions of one browser window. LoadExtensions reads the registrations,
 * attaches helpers and toolbar bands, and leaves explorer bars to ShowBrowserBar, which attaches
 * them on first showing. A band passes through AttachBand, PlaceWindow and ShowBand, and leaves
 * through DetachBand when Close runs. The public methods work on one State, whose active_band
 * links focus reports from the band sites to the routing of key messages. Band state outlives the
 * window in the registry, written on detaching and read on attaching.
 */
#include "platform/web/host/extension_host.h"

#include <algorithm>
#include <optional>

#include "platform/base/text.h"
#include "platform/com/class_factory.h"
#include "platform/registry/registry.h"
#include "platform/web/host/band_site.h"
#include "platform/web/host/memory_stream.h"
#include "platform/web/host/notification_reflector.h"
#include "platform/web/host/rebar_messages.h"
#include "platform/win/window.h"

namespace {

// Where the browser keeps each band's saved stream: a binary value named by the
// band's class identifier.
constexpr char kBandStateKey[] = "Software\\Microsoft\\Internet Explorer\\Toolbar\\WebBrowser";

// All seven bits together, 0x01 to 0x40, make 0x7F, or 127.
constexpr DWORD kAllBandInfo = DBIM_MINSIZE | DBIM_MAXSIZE | DBIM_INTEGRAL | DBIM_ACTUAL | DBIM_TITLE |
                               DBIM_MODEFLAGS | DBIM_BKCOLOR;

// Asks for the size first and then for the data. A missing key, a missing value, a value that is
// not binary or a failed read all give an empty vector, which the band sees as an empty stream.
std::vector<uint8_t> ReadBandState(const CLSID& clsid) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kBandStateKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  std::string name = GuidToString(clsid);
  DWORD type = 0;
  DWORD size = 0;
  std::vector<uint8_t> bytes;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
    bytes.resize(size);
    if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS) bytes.clear();
    // The second query sets size to the bytes it delivered, so a value that shrank between the two
    // calls is trimmed. After a failed read the vector is empty and stays so.
    bytes.resize(std::min<size_t>(size, bytes.size()));
  }
  RegCloseKey(key);
  return bytes;
}

// Best effort: when the key cannot be opened or created the state is dropped, and taking the band
// down goes on.
void WriteBandState(const CLSID& clsid, const std::vector<uint8_t>& bytes) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kBandStateKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS) {
    return;
  }
  RegSetValueExA(key, GuidToString(clsid).c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

// The object's identity, for comparing interface pointers of one object.
IUnknown* Identity(IUnknown* object) {
  if (object == nullptr) return nullptr;
  ComPtr<IUnknown> identity;
  // COM requires a query for IUnknown to give the same pointer whichever interface of the object
  // is asked. Other interface pointers of one object may differ, so they can't be compared
  // directly.
  object->QueryInterface(IID_IUnknown, identity.ReceiveVoid());
  return identity.Get();  // the object stays alive through `object`
}

// Translates the band's mode flags to rebar styles. They count only if DBIM_MODEFLAGS is still set
// in the mask after GetBandInfo. For example, DBIMF_FIXED with DBIMF_BREAK (0x0101) gives a child
// edge, a fixed size, no gripper and a new row.
UINT RebarStyle(const DESKBANDINFO& info) {
  UINT style = RBBS_CHILDEDGE;
  if (!(info.dwMask & DBIM_MODEFLAGS)) return style;
  if (info.dwModeFlags & DBIMF_FIXED) style |= RBBS_FIXEDSIZE | RBBS_NOGRIPPER;
  if (info.dwModeFlags & DBIMF_FIXEDBMP) style |= RBBS_FIXEDBMP;
  if (info.dwModeFlags & DBIMF_VARIABLEHEIGHT) style |= RBBS_VARIABLEHEIGHT;
  if (info.dwModeFlags & DBIMF_USECHEVRON) style |= RBBS_USECHEVRON;
  if (info.dwModeFlags & DBIMF_BREAK) style |= RBBS_BREAK;
  if (info.dwModeFlags & DBIMF_TOPALIGN) style |= RBBS_TOPALIGN;
  return style;
}

std::string BandTitle(const DESKBANDINFO& info) {
  if (!(info.dwMask & DBIM_TITLE)) return {};
  // The search ends at the array's end if the band wrote no terminator, so a title that fills all
  // 256 characters is taken whole and nothing past it is read.
  const WCHAR* end = std::find(std::begin(info.wszTitle), std::end(info.wszTitle), u'\0');
  return Utf16ToUtf8(std::u16string_view(info.wszTitle, end - info.wszTitle));
}

}  // namespace

// Everything behind the public class. Bands and helpers are held here by reference until Close has
// detached them.
struct ExtensionHost::State {
  enum class Kind { kToolbar, kExplorerBar };

  struct Band {
    Kind kind;
    CLSID clsid;
    UINT id;  // GetBandInfo's dwBandID and the rebar band's wID
    ComPtr<IDeskBand> object;
    ComPtr<BandSite> site;
    HWND window = nullptr;
    std::string title;
    bool shown = false;
  };

  ExtensionWindows windows;
  ComPtr<IDispatch> browser;
  bool loaded = false;
  bool closed = false;
  RegisteredExtensions registered;
  std::vector<ComPtr<IObjectWithSite>> helpers;
  // Appending can move the elements, so a Band pointer from FindBand or back() holds only until
  // the next AttachBand.
  std::vector<Band> bands;
  // Counts up on each attempt, even a failed one, so an id is not handed to a second band and
  // RB_IDTOINDEX stays unambiguous.
  UINT next_band_id = 0;
  // The band that last took the keyboard focus (its identity; it is one of `bands`).
  IUnknown* active_band = nullptr;

  Band* FindBand(const CLSID& clsid) {
    auto it = std::find_if(bands.begin(), bands.end(), [&](const Band& band) { return band.clsid == clsid; });
    return it == bands.end() ? nullptr : &*it;
  }

  // Toolbar bands are searched first, so a class registered as both counts as a toolbar band. No
  // value means the class is registered as neither.
  std::optional<Kind> RegisteredKind(const CLSID& clsid) const {
    const auto& toolbars = registered.toolbar_bands;
    if (std::find(toolbars.begin(), toolbars.end(), clsid) != toolbars.end()) return Kind::kToolbar;
    for (const ExplorerBarEntry& bar : registered.explorer_bars) {
      if (bar.clsid == clsid) return Kind::kExplorerBar;
    }
    return std::nullopt;
  }

  void AttachHelper(const CLSID& clsid) {
    ComPtr<IObjectWithSite> helper;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IObjectWithSite, helper.ReceiveVoid()))) {
      return;
    }
    if (FAILED(helper->SetSite(browser.Get()))) {
      // The object may have kept something of the site before it refused, so it is told to let go
      // before its reference is dropped.
      helper->SetSite(nullptr);
      return;
    }
    helpers.push_back(helper);
  }

  // Creates the band, gives it its site, restores its state and places its window:
  // a toolbar band as a band of the rebar, an explorer bar in the explorer-bar area.
  // The band is shown afterwards by ShowBand.
  HRESULT AttachBand(Kind kind, const CLSID& clsid) {
    Band band;
    band.kind = kind;
    band.clsid = clsid;
    band.id = next_band_id++;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDeskBand, band.object.ReceiveVoid());
    if (FAILED(hr)) return hr;
    auto with_site = band.object.As<IObjectWithSite>();
    // No site has been given yet, so there is nothing to undo on this return or the one above.
    if (!with_site) return E_NOINTERFACE;
    HWND site_window = kind == Kind::kToolbar ? windows.rebar : windows.explorer_bar_area;
    // The listener captures this State. Detach drops it, so a band that keeps its site longer does
    // not call into a State that is gone.
    band.site = MakeComObject<BandSite>(site_window, browser.Get(),
                                        [this](IUnknown* object, bool has_focus) { OnFocusChange(object, has_focus); });
    // BandSite inherits IUnknown through three interfaces, so the conversion must name one of them
    // to be unambiguous.
    hr = with_site->SetSite(static_cast<IOleWindow*>(band.site.Get()));
    if (SUCCEEDED(hr)) {
      // State is loaded before GetBandInfo is called, so the band can base its sizes and title on
      // it. The result of Load is ignored: unusable state does not keep the band out.
      if (auto persist = band.object.As<IPersistStream>()) {
        auto stream = MakeComObject<MemoryStream>(ReadBandState(clsid));
        persist->Load(stream.Get());
      }
      hr = PlaceWindow(band);
    }
    // The band is not yet in the list, so Close would not reach it; its site must be taken back
    // here.
    if (FAILED(hr)) {
      with_site->SetSite(nullptr);
      band.site->Detach();
      return hr;
    }
    bands.push_back(std::move(band));
    return S_OK;
  }

  HRESULT PlaceWindow(Band& band) {
    DESKBANDINFO info{};
    // The mask goes both ways: it says what is wanted, and the band may clear the bits it did not
    // fill. The tests of info.dwMask below rely on that.
    info.dwMask = kAllBandInfo;
    DWORD view_mode = band.kind == Kind::kToolbar ? DBIF_VIEWMODE_NORMAL : DBIF_VIEWMODE_VERTICAL;
    HRESULT hr = band.object->GetBandInfo(band.id, view_mode, &info);
    if (FAILED(hr)) return hr;
    band.title = BandTitle(info);
    hr = band.object->GetWindow(&band.window);
    if (FAILED(hr)) return hr;
    // A band can report success and still hand over no live window, which could not be placed.
    if (!IsWindow(band.window)) return E_FAIL;

    if (band.kind == Kind::kExplorerBar) {
      // The bar fills the area; the area reflects the bar's notifications to it as the
      // bar's own parent did.
      SetParent(band.window, windows.explorer_bar_area);
      RECT area{};
      GetClientRect(windows.explorer_bar_area, &area);
      MoveWindow(band.window, 0, 0, area.right - area.left, area.bottom - area.top, TRUE);
      StartReflectingNotifications(windows.explorer_bar_area);
      return S_OK;
    }

    REBARBANDINFOA rebar_band{};
    rebar_band.cbSize = sizeof rebar_band;
    // The size fields are flagged even if the band gave no sizes; they then keep the zeros of the
    // initialisation.
    rebar_band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_ID;
    rebar_band.fStyle = RebarStyle(info);
    rebar_band.hwndChild = band.window;
    rebar_band.wID = band.id;
    if (info.dwMask & DBIM_MINSIZE) {
      rebar_band.cxMinChild = static_cast<UINT>(info.ptMinSize.x);
      rebar_band.cyMinChild = static_cast<UINT>(info.ptMinSize.y);
    }
    if (info.dwMask & DBIM_MAXSIZE) rebar_band.cyMaxChild = static_cast<UINT>(info.ptMaxSize.y);
    if (info.dwMask & DBIM_INTEGRAL) rebar_band.cyIntegral = static_cast<UINT>(info.ptIntegral.y);
    if (info.dwMask & DBIM_ACTUAL) {
      rebar_band.cx = rebar_band.cxIdeal = static_cast<UINT>(info.ptActual.x);
      rebar_band.cyChild = static_cast<UINT>(info.ptActual.y);
    }
    if (!band.title.empty()) {
      rebar_band.fMask |= RBBIM_TEXT;
      rebar_band.lpText = band.title.data();
      rebar_band.cch = static_cast<UINT>(band.title.size());
    }
    // The colour is used only if the band filled it in, filled in its mode flags, and asked there
    // for its own background.
    if ((info.dwMask & DBIM_BKCOLOR) && (info.dwMask & DBIM_MODEFLAGS) && (info.dwModeFlags & DBIMF_BKCOLOR)) {
      rebar_band.fMask |= RBBIM_COLORS;
      rebar_band.clrBack = info.crBkgnd;
    }
    // Index -1 appends the band at the end. The title pointer is into band.title, which lives
    // through the call.
    if (!SendMessageA(windows.rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&rebar_band))) {
      return E_FAIL;
    }
    return S_OK;
  }

  // Looked up by id each time, because a position changes when other bands are moved or deleted. A
  // negative result means the rebar has no such band.
  int RebarIndex(const Band& band) const {
    return static_cast<int>(SendMessageA(windows.rebar, RB_IDTOINDEX, band.id, 0));
  }

  // Shows or hides an attached band and keeps its shown flag and the focus record in step.
  void ShowBand(Band& band, bool show) {
    if (band.kind == Kind::kExplorerBar && show) {
      // One explorer bar at a time.
      for (Band& other : bands) {
        // The other bar must be hidden before this one is shown: both use the same area, and
        // hiding it later would hide the new bar too. The nested call has show false, so it
        // doesn't enter this loop again.
        if (&other != &band && other.kind == Kind::kExplorerBar && other.shown) ShowBand(other, false);
      }
    }
    band.shown = show;
    band.object->ShowDW(show ? TRUE : FALSE);
    auto input = band.object.As<IInputObject>();
    if (band.kind == Kind::kToolbar) {
      int index = RebarIndex(band);
      if (index >= 0) SendMessageA(windows.rebar, RB_SHOWBAND, index, show ? TRUE : FALSE);
    } else {
      if (show) SetWindowTextA(windows.explorer_bar_area, band.title.c_str());
      ShowWindow(windows.explorer_bar_area, show ? SW_SHOW : SW_HIDE);
      // A bar that is opened takes the keyboard focus.
      if (show && input) {
        // Recorded here as well, so keys reach the bar even if it does not report the focus
        // through its site.
        active_band = Identity(band.object.Get());
        input->UIActivateIO(TRUE, nullptr);
      }
    }
    // Without this, key messages would still be offered to a band that is hidden.
    if (!show && active_band == Identity(band.object.Get())) {
      if (input) input->UIActivateIO(FALSE, nullptr);
      active_band = nullptr;
    }
  }

  // Saving comes first, while the band still has its window and site and can draw on them. The
  // site goes last, after the band has left the rebar.
  void DetachBand(Band& band) {
    if (auto persist = band.object.As<IPersistStream>()) {
      auto stream = MakeComObject<MemoryStream>();
      // A failed Save writes nothing, so the state stored earlier is kept.
      if (SUCCEEDED(persist->Save(stream.Get(), TRUE))) WriteBandState(band.clsid, stream->bytes());
    }
    band.object->ShowDW(FALSE);
    band.object->CloseDW(0);
    if (band.kind == Kind::kToolbar) {
      int index = RebarIndex(band);
      if (index >= 0) SendMessageA(windows.rebar, RB_DELETEBAND, index, 0);
    }
    if (auto with_site = band.object.As<IObjectWithSite>()) with_site->SetSite(nullptr);
    band.site->Detach();
  }

  void OnFocusChange(IUnknown* object, bool has_focus) {
    IUnknown* identity = Identity(object);
    if (has_focus) {
      active_band = identity;
    } else if (active_band == identity) {
      active_band = nullptr;
    }
  }
};

ExtensionHost::ExtensionHost(const ExtensionWindows& windows, IDispatch* browser) : state_(std::make_unique<State>()) {
  state_->windows = windows;
  state_->browser = ComPtr<IDispatch>(browser);
}

ExtensionHost::~ExtensionHost() { Close(); }

void ExtensionHost::LoadExtensions() {
  State& s = *state_;
  // The flag is set before any extension is created, so a nested call returns here.
  if (s.loaded || s.closed) return;
  s.loaded = true;
  s.registered = ReadRegisteredExtensions();
  for (const CLSID& clsid : s.registered.helper_objects) s.AttachHelper(clsid);
  for (const CLSID& clsid : s.registered.toolbar_bands) {
    // AttachBand appends on success, so back() is the band just made. A failure skips this class
    // alone.
    if (SUCCEEDED(s.AttachBand(State::Kind::kToolbar, clsid))) s.ShowBand(s.bands.back(), true);
  }
}

HRESULT ExtensionHost::ShowBrowserBar(const std::string& clsid_text, bool show) {
  State& s = *state_;
  auto clsid = GuidFromString(clsid_text);
  if (!clsid || s.closed) return E_INVALIDARG;
  State::Band* band = s.FindBand(*clsid);
  if (band == nullptr) {
    auto kind = s.RegisteredKind(*clsid);
    if (!kind) return E_INVALIDARG;
    // Hiding a registered band that is not attached is already done, so no object is created for
    // it.
    if (!show) return S_OK;
    // This also gives a toolbar band that failed to attach during loading another try.
    HRESULT hr = s.AttachBand(*kind, *clsid);
    if (FAILED(hr)) return hr;
    band = &s.bands.back();
  }
  s.ShowBand(*band, show);
  return S_OK;
}

bool ExtensionHost::IsBarShown(const std::string& clsid_text) const {
  auto clsid = GuidFromString(clsid_text);
  State::Band* band = clsid ? state_->FindBand(*clsid) : nullptr;
  return band != nullptr && band->shown;
}

// Empty until LoadExtensions has run; Close leaves the list filled.
const std::vector<ToolsMenuItem>& ExtensionHost::tools_menu_items() const { return state_->registered.tools_menu_items; }

const std::vector<ExplorerBarEntry>& ExtensionHost::explorer_bars() const { return state_->registered.explorer_bars; }

HRESULT ExtensionHost::ExecToolsMenuItem(size_t index) {
  State& s = *state_;
  if (s.closed || index >= s.registered.tools_menu_items.size()) return E_INVALIDARG;
  ComPtr<IOleCommandTarget> command;
  HRESULT hr = CoCreateInstance(s.registered.tools_menu_items[index].command_class, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IOleCommandTarget, command.ReceiveVoid());
  if (FAILED(hr)) return hr;
  auto with_site = command.As<IObjectWithSite>();
  // The command has its site for the length of Exec only; it is taken back whatever Exec returns,
  // and the object is released on return.
  if (with_site) with_site->SetSite(s.browser.Get());
  hr = command->Exec(nullptr, 0, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr);
  if (with_site) with_site->SetSite(nullptr);
  return hr;
}

bool ExtensionHost::TranslateAcceleratorIO(MSG* msg) {
  State& s = *state_;
  if (s.active_band == nullptr) return false;
  for (State::Band& band : s.bands) {
    if (Identity(band.object.Get()) != s.active_band) continue;
    auto input = band.object.As<IInputObject>();
    // The record may be out of date, so the band is asked whether it still has the focus before it
    // gets the message.
    return input && input->HasFocusIO() == S_OK && input->TranslateAcceleratorIO(msg) == S_OK;
  }
  return false;
}

void ExtensionHost::Close() {
  State& s = *state_;
  if (s.closed) return;
  // Set before the bands are called, so calls they make back into ShowBrowserBar or
  // ExecToolsMenuItem during the teardown are refused.
  s.closed = true;
  s.active_band = nullptr;
  for (State::Band& band : s.bands) s.DetachBand(band);
  StopReflectingNotifications(s.windows.explorer_bar_area);
  for (auto& helper : s.helpers) helper->SetSite(nullptr);
  // References are dropped only after all bands and helpers have been detached, and the browser's
  // last.
  s.bands.clear();
  s.helpers.clear();
  s.browser.Reset();
}
