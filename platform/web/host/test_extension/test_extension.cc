// A small in-process server with one object of each kind the browser hosts: a helper
// object, a toolbar band, an explorer bar and a Tools-menu command. Each logs the
// calls it receives (test_extension.h) and behaves as a well-made extension does, so
// the tests see what the host asks and in which order.
#include "platform/web/host/test_extension/test_extension.h"

#include <dlfcn.h>

#include <fstream>
#include <mutex>
#include <vector>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/class_factory.h"
#include "platform/com/dispatch.h"
#include "platform/registry/registry.h"
#include "platform/web/host/extension_contracts.h"
#include "platform/web/host/extension_registry.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/menus/menu.h"
#include "platform/win/toolbar/toolbar.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/window.h"

namespace {

// Counts what keeps the module loaded. The hosted objects lock it in their constructors and unlock
// it in their destructors, and DllCanUnloadNow reads the count.
ServerLockCount g_locks;

// Appends one line with the thread id, the object, the call and any detail: OK pressed on thread 7
// gives "7 toolbar hello 1". The file is opened and closed within the call, so a test can read the
// line once the call has returned. The mutex keeps lines from several threads from mixing.
void Log(const std::string& object, const std::string& call, const std::string& detail = {}) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::ofstream out(TestExtensionLogPath(), std::ios::app);
  out << GetCurrentThreadId() << ' ' << object << ' ' << call;
  if (!detail.empty()) out << ' ' << detail;
  out << '\n';
}

// The LocationName of the browser that `site` leads to, or "none".
std::string BrowserName(IUnknown* site) {
  ComPtr<IServiceProvider> services;
  if (site == nullptr || FAILED(site->QueryInterface(IID_IServiceProvider, services.ReceiveVoid()))) return "none";
  ComPtr<IDispatch> browser;
  // The browser is reached as a service of the site and then used through IDispatch alone, so the
  // name is read by its dispid. A step that fails, or a result that is not a BSTR, gives "none",
  // so callers can log the outcome without handling errors.
  if (FAILED(services->QueryService(kTestSidWebBrowserApp, kTestIidWebBrowser2, browser.ReceiveVoid()))) return "none";
  DispatchArguments no_args;
  Variant name;
  if (FAILED(browser->Invoke(kTestDispidLocationName, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                             no_args.Get(), name.Receive(), nullptr, nullptr)) ||
      name->vt != VT_BSTR)
    return "none";
  return name.Text();
}

// The helper object has no behaviour beyond logging its site. It holds a reference to that site
// until the next SetSite, so passing null is how the host makes it let go.
class TestHelper final : public ComObject<IObjectWithSite> {
 public:
  TestHelper() { g_locks.Lock(); }
  ~TestHelper() override { g_locks.Unlock(); }

  HRESULT SetSite(IUnknown* pUnkSite) override {
    // The name is asked for during the call itself, so the log shows whether the browser can
    // already be reached through the site at that moment.
    Log("helper", "SetSite", pUnkSite ? BrowserName(pUnkSite) : "null");
    site_ = ComPtr<IUnknown>(pUnkSite);
    return S_OK;
  }
  HRESULT GetSite(REFIID riid, void** ppvSite) override {
    if (ppvSite == nullptr) return E_POINTER;
    *ppvSite = nullptr;
    return site_ ? site_->QueryInterface(riid, ppvSite) : E_FAIL;
  }

 private:
  ComPtr<IUnknown> site_;
};

constexpr char kBandWindowClass[] = "TkTestBandWindow";

// The toolbar band's buttons: a click on Hello asks a question, Pick's arrow opens a
// menu; each logs what the user answered.
void ClickHello(HWND band_window) {
  // The call returns only when the box is closed, with IDOK (1) or IDCANCEL (2), and that number
  // goes into the log.
  int answer = MessageBoxA(band_window, kTestHelloText, kTestHelloTitle, MB_OKCANCEL);
  Log("toolbar", "hello", std::to_string(answer));
}

void DropDownPick(HWND band_window, const NMTOOLBARA& notify) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, kTestPickFirstId, "First");
  AppendMenuA(menu, MF_STRING, kTestPickSecondId, "Second");
  // rcButton is in the toolbar's client coordinates while TrackPopupMenu wants screen coordinates.
  // The button's lower left corner is therefore converted through the toolbar, not the band
  // window, so the menu opens right below the button.
  POINT below{notify.rcButton.left, notify.rcButton.bottom};
  ClientToScreen(notify.hdr.hwndFrom, &below);
  // TPM_RETURNCMD makes the call return the chosen item's id, or 0 when the menu is dismissed, so
  // a cancelled menu is logged as "pick 0".
  UINT chosen = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, below.x, below.y, 0, band_window, nullptr));
  DestroyMenu(menu);
  Log("toolbar", "pick", std::to_string(chosen));
}

// The band's window holds one control (the toolbar or the tree), sized to fill it. As
// the control's parent it receives the control's notifications; the ones reflected to
// the window itself (by the explorer-bar area, whose child it becomes) are logged.
LRESULT BandWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case OCM_COMMAND:
      Log("bar", "ReflectedCommand", std::to_string(LOWORD(wParam)));
      break;
    case WM_SIZE:
      // WM_SIZE can arrive while the window is being created, before it has a control, so a
      // missing child is normal here.
      if (HWND control = GetWindow(hwnd, GW_CHILD)) MoveWindow(control, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_COMMAND:
      // lParam holds the control's window for a command from a control and is 0 for one from a
      // menu or an accelerator, so only a click on the button itself counts.
      if (lParam != 0 && LOWORD(wParam) == kTestHelloId) {
        ClickHello(hwnd);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      // WM_NOTIFY structures begin with an NMHDR, so the code can be read whatever the sender was.
      // iItem has a meaning only once the code has shown this to be a toolbar notification, so the
      // code must be tested first.
      const auto* notify = reinterpret_cast<const NMTOOLBARA*>(lParam);
      if (notify->hdr.code == TBN_DROPDOWN && notify->iItem == kTestPickId) {
        DropDownPick(hwnd, *notify);
        return TBDDRET_DEFAULT;
      }
      break;
    }
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Must run before the first band window is created. The once_flag makes repeated calls harmless,
// since registering the same class name again would fail.
void RegisterBandWindowClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BandWindowProc;
    wc.lpszClassName = kBandWindowClass;
    RegisterClassExA(&wc);
  });
}

BOOL AddToolbarControl(HWND band_window) {
  RegisterToolbarClass();
  // The CCS_NOPARENTALIGN and CCS_NORESIZE styles stop the toolbar from placing and sizing itself,
  // which leaves that to the WM_SIZE case of BandWindowProc.
  HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                                 WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NODIVIDER |
                                     CCS_NOPARENTALIGN | CCS_NORESIZE,
                                 0, 0, 100, 24, band_window, nullptr, nullptr, nullptr);
  if (!toolbar) return FALSE;
  // This has to come before any button is added, because it tells the control which TBBUTTON
  // layout the caller uses.
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // A mask of 0 in wParam means that the whole extended style is replaced. The style gives the
  // Pick button an arrow of its own, and a click on it sends TBN_DROPDOWN.
  SendMessageA(toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  TBBUTTON buttons[] = {
      {I_IMAGENONE, kTestHelloId, TBSTATE_ENABLED, BTNS_BUTTON | BTNS_AUTOSIZE, {}, 0,
       reinterpret_cast<INT_PTR>("Hello")},
      {I_IMAGENONE, kTestPickId, TBSTATE_ENABLED, BTNS_DROPDOWN | BTNS_AUTOSIZE, {}, 0,
       reinterpret_cast<INT_PTR>("Pick")},
  };
  // The message's own result is returned, so a toolbar that refuses the buttons makes SetSite fail
  // as well.
  return static_cast<BOOL>(
      SendMessageA(toolbar, TB_ADDBUTTONSA, std::size(buttons), reinterpret_cast<LPARAM>(buttons)));
}

HTREEITEM InsertTreeItem(HWND tree, HTREEITEM parent, const char* label) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT;
  // pszText is not const because the same structure also serves for reading labels back. Inserting
  // only reads the text.
  insert.item.pszText = const_cast<char*>(label);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

BOOL AddTreeControl(HWND bar_window) {
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "",
                              WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 0, 0, 100,
                              24, bar_window, nullptr, nullptr, nullptr);
  if (!tree) return FALSE;
  HTREEITEM userdata = InsertTreeItem(tree, TVI_ROOT, "Userdata");
  for (const char* child : {"My Bank", "My Adresses"}) InsertTreeItem(tree, userdata, child);
  // Expanding comes after the children are in, since an item without children has nothing to
  // expand.
  SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(userdata));
  return TRUE;
}

// A band: its window and the control in it are made in SetSite, the window as a child
// of the site's window. The explorer bar also answers IInputObject and takes the focus
// when activated.
class TestBand : public ComObject<IDeskBand, IObjectWithSite, IPersistStream, IInputObject> {
 public:
  using AddControl = BOOL (*)(HWND band_window);

  // The name and the title are kept as pointers and not copied, so they must outlive the band.
  TestBand(const char* name, const char* title, CLSID clsid, bool takes_focus, AddControl add_control)
      : name_(name), title_(title), clsid_(clsid), takes_focus_(takes_focus), add_control_(add_control) {
    g_locks.Lock();
  }
  ~TestBand() override {
    // Destroying a parent window also destroys its children, so the band's window may be gone
    // before the band is, and the handle is tested first.
    if (IsWindow(window_)) DestroyWindow(window_);
    g_locks.Unlock();
  }

  HRESULT QueryInterface(REFIID iid, void** object) override {
    // The base class list offers IInputObject for both kinds of band, so the toolbar has to refuse
    // it here. Without this the host could not tell a band that takes the focus from one that does
    // not.
    if (iid == IID_IInputObject && !takes_focus_) {
      if (object) *object = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(iid, object);
  }

  // IOleWindow
  HRESULT GetWindow(HWND* phwnd) override {
    if (phwnd == nullptr) return E_INVALIDARG;
    *phwnd = window_;
    return S_OK;
  }
  HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }

  // IDockingWindow
  HRESULT ShowDW(BOOL fShow) override {
    Log(name_, "ShowDW", std::to_string(fShow));
    ShowWindow(window_, fShow ? SW_SHOW : SW_HIDE);
    return S_OK;
  }
  HRESULT CloseDW(DWORD) override {
    Log(name_, "CloseDW");
    return S_OK;
  }
  HRESULT ResizeBorderDW(LPCRECT, IUnknown*, BOOL) override { return E_NOTIMPL; }

  // IDeskBand
  HRESULT GetBandInfo(DWORD dwBandID, DWORD dwViewMode, DESKBANDINFO* pdbi) override {
    if (pdbi == nullptr) return S_OK;
    Log(name_, "GetBandInfo", "mode=" + std::to_string(dwViewMode) + " mask=" + std::to_string(pdbi->dwMask));
    // Only the fields asked for in dwMask are filled. A width of -1 in the maximum size means no
    // limit, and the height is 24 in the minimum, maximum and actual size alike.
    if (pdbi->dwMask & DBIM_MINSIZE) pdbi->ptMinSize = {0, 24};
    if (pdbi->dwMask & DBIM_MAXSIZE) pdbi->ptMaxSize = {-1, 24};
    if (pdbi->dwMask & DBIM_INTEGRAL) pdbi->ptIntegral = {1, 1};
    if (pdbi->dwMask & DBIM_ACTUAL) pdbi->ptActual = {120, 24};
    if (pdbi->dwMask & DBIM_TITLE) {
      // The title must leave room in wszTitle for the terminator, which std::copy does not write.
      std::u16string title = Utf8ToUtf16(title_);
      std::copy(title.begin(), title.end(), pdbi->wszTitle);
      pdbi->wszTitle[title.size()] = u'\0';
    }
    if (pdbi->dwMask & DBIM_MODEFLAGS) pdbi->dwModeFlags = DBIMF_VARIABLEHEIGHT;
    // Clearing the bit in the caller's mask answers that the band has no background colour of its
    // own.
    pdbi->dwMask &= ~DBIM_BKCOLOR;
    return S_OK;
  }

  // IObjectWithSite
  HRESULT SetSite(IUnknown* pUnkSite) override {
    Log(name_, "SetSite", pUnkSite ? BrowserName(pUnkSite) : "null");
    // The old site is released first, so neither a null site nor a failure below leaves a
    // reference to it. After a null site the window and browser_name_ stay: the destructor
    // destroys the window, and Save can still name the browser.
    input_site_.Reset();
    if (pUnkSite == nullptr) return S_OK;
    browser_name_ = BrowserName(pUnkSite);
    HWND parent = nullptr;
    ComPtr<IOleWindow> window;
    // When the site has no IOleWindow, parent stays null and the IsWindow test below turns that
    // into E_FAIL.
    if (SUCCEEDED(pUnkSite->QueryInterface(IID_IOleWindow, window.ReceiveVoid()))) window->GetWindow(&parent);
    if (!IsWindow(parent)) return E_FAIL;
    // A later site finds the window already made and keeps it, along with the control in it. It is
    // not moved to the new parent here.
    if (!IsWindow(window_)) {
      RegisterBandWindowClass();
      // The window is created without WS_VISIBLE, so it stays hidden until the host calls
      // ShowDW(TRUE).
      window_ = CreateWindowExA(0, kBandWindowClass, title_, WS_CHILD, 0, 0, 100, 24, parent, nullptr, nullptr,
                                nullptr);
      if (!window_) return E_FAIL;
      // A window without its control is destroyed and the handle cleared, so the next SetSite
      // starts afresh instead of reusing an empty window.
      if (!add_control_(window_)) {
        DestroyWindow(window_);
        window_ = nullptr;
        return E_FAIL;
      }
    }
    // IInputObjectSite is required for both kinds of band. With a site that lacks it SetSite
    // fails, although the window exists by then and remains.
    return pUnkSite->QueryInterface(IID_IInputObjectSite, input_site_.ReceiveVoid()) == S_OK ? S_OK : E_FAIL;
  }
  HRESULT GetSite(REFIID riid, void** ppvSite) override {
    if (ppvSite == nullptr) return E_POINTER;
    *ppvSite = nullptr;
    // The band keeps its site only as input_site_, so other interfaces of the site are asked for
    // through that pointer.
    return input_site_ ? input_site_->QueryInterface(riid, ppvSite) : E_FAIL;
  }

  // IPersistStream: the state is a text, which Save sets to the browser's name.
  HRESULT GetClassID(CLSID* pClassID) override {
    if (pClassID == nullptr) return E_POINTER;
    *pClassID = clsid_;
    return S_OK;
  }
  // S_FALSE reports that nothing has changed since the last save.
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* pStm) override {
    char buffer[256];
    ULONG read = 0;
    // At most 256 bytes are taken. `read` starts at 0, so an empty stream is logged as "empty" and
    // the unfilled buffer is not looked at.
    pStm->Read(buffer, sizeof buffer, &read);
    Log(name_, "Load", read ? std::string(buffer, read) : "empty");
    return S_OK;
  }
  HRESULT Save(IStream* pStm, BOOL) override {
    std::string state = "saved-by-" + browser_name_;
    Log(name_, "Save", state);
    // The text is written without a length or a terminator: a band that never reached a browser
    // writes the 13 bytes of "saved-by-none". Load therefore relies on the byte count that Read
    // reports.
    return pStm->Write(state.data(), static_cast<ULONG>(state.size()), nullptr);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  // IInputObject
  HRESULT UIActivateIO(BOOL fActivate, MSG*) override {
    Log(name_, "UIActivateIO", std::to_string(fActivate));
    if (fActivate) {
      // The focus is moved first and the site told afterwards, so the host already finds the focus
      // in the band when OnFocusChangeIS arrives. Deactivating is only logged.
      SetFocus(window_);
      // TestBand has several COM bases and each leads to an IUnknown, so the cast picks one of
      // them to make the conversion unambiguous.
      if (input_site_) input_site_->OnFocusChangeIS(static_cast<IDeskBand*>(this), TRUE);
    }
    return S_OK;
  }
  HRESULT HasFocusIO() override { return GetFocus() == window_ ? S_OK : S_FALSE; }
  // For a key message wParam is the key code, which lets a test see which keys the host offers.
  // S_OK says that the band used the key, so the host should not process it further.
  HRESULT TranslateAcceleratorIO(MSG* pMsg) override {
    Log(name_, "TranslateAcceleratorIO", std::to_string(pMsg ? pMsg->wParam : 0));
    return S_OK;
  }

 private:
  const char* name_;
  const char* title_;
  CLSID clsid_;
  bool takes_focus_;
  AddControl add_control_;
  HWND window_ = nullptr;
  // Set from each site that is not null and used by Save as the state to store.
  std::string browser_name_ = "none";
  ComPtr<IInputObjectSite> input_site_;
};

class TestToolbar final : public TestBand {
 public:
  TestToolbar() : TestBand("toolbar", kTestToolbarTitle, kTestToolbarClsid, false, AddToolbarControl) {}
};

class TestExplorerBar final : public TestBand {
 public:
  TestExplorerBar() : TestBand("bar", kTestExplorerBarTitle, kTestExplorerBarClsid, true, AddTreeControl) {}
};

// The command object behind the Tools-menu item. Its site is stored without a log line and used
// only in Exec, where the browser's name shows whether the host set a site before running the
// command.
class TestCommand final : public ComObject<IOleCommandTarget, IObjectWithSite> {
 public:
  TestCommand() { g_locks.Lock(); }
  ~TestCommand() override { g_locks.Unlock(); }

  HRESULT QueryStatus(const GUID*, ULONG cCmds, OLECMD prgCmds[], OLECMDTEXT*) override {
    // The commands asked about are all reported as enabled, whatever their group and id.
    for (ULONG i = 0; i < cCmds; ++i) prgCmds[i].cmdf = OLECMDF_ENABLED;
    return S_OK;
  }
  HRESULT Exec(const GUID* pguidCmdGroup, DWORD nCmdID, DWORD, VARIANT*, VARIANT*) override {
    // With no group, id 0 and no site the detail reads "nogroup 0 none".
    Log("command", "Exec", (pguidCmdGroup ? "group" : "nogroup") + std::string(" ") + std::to_string(nCmdID) +
                               " " + BrowserName(site_.Get()));
    return S_OK;
  }
  HRESULT SetSite(IUnknown* pUnkSite) override {
    site_ = ComPtr<IUnknown>(pUnkSite);
    return S_OK;
  }
  HRESULT GetSite(REFIID riid, void** ppvSite) override {
    if (ppvSite == nullptr) return E_POINTER;
    *ppvSite = nullptr;
    return site_ ? site_->QueryInterface(riid, ppvSite) : E_FAIL;
  }

 private:
  ComPtr<IUnknown> site_;
};

// ---- Registration ----

LSTATUS SetText(HKEY root, const std::string& path, const char* name, const std::string& value) {
  // Creates the key, with any missing levels above it, and then sets one text value; a null name
  // means the default value.
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                   &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  // A null name with an empty value asks for the key alone. Helper objects, explorer bars and
  // categories are registered that way, since their key's existence is what counts.
  if (name || !value.empty()) {
    // The size of a REG_SZ value includes its terminator, hence the 1 added.
    status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
  }
  RegCloseKey(key);
  return status;
}

// Deletes a key and everything below it, deepest keys first, because RegDeleteKeyA refuses a key
// that still has sub-keys. A key that does not exist counts as deleted, so unregistering twice
// succeeds.
LSTATUS DeleteTree(HKEY root, const std::string& path) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key);
  if (status == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
  if (status != ERROR_SUCCESS) return status;
  // The names are gathered before anything is deleted, since deleting during the enumeration would
  // shift the indexes and skip keys.
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, length);
  }
  RegCloseKey(key);
  for (const std::string& child : children) {
    if ((status = DeleteTree(root, path + "\\" + child)) != ERROR_SUCCESS) return status;
  }
  return RegDeleteKeyA(root, path.c_str());
}

// The address of a function in this module leads dladdr to the module's own file, so the path need
// not be configured. It is empty when the lookup gives no name.
std::string ModulePath() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&ModulePath), &info);
  return info.dli_fname ? info.dli_fname : "";
}

std::string ClassKey(const CLSID& clsid) { return "CLSID\\" + GuidToString(clsid); }

// The two arrays run in parallel: Register pairs them by index, so a class added to one needs its
// name at the same place in the other.
const CLSID kClasses[] = {kTestHelperClsid, kTestToolbarClsid, kTestExplorerBarClsid, kTestCommandClsid};
const char* const kClassNames[] = {"Test Helper", kTestToolbarTitle, kTestExplorerBarTitle, "Test Command"};

std::string MenuItemKey() { return std::string(kExtensionsKey) + "\\" + GuidToString(kTestMenuItemId); }
std::string HelperKey() { return std::string(kHelperObjectsKey) + "\\" + GuidToString(kTestHelperClsid); }
std::string ExplorerBarKey() { return std::string(kExplorerBarsKey) + "\\" + GuidToString(kTestExplorerBarClsid); }

// Writes what COM needs to load the four classes and what ReadRegisteredExtensions looks for. A
// failure does not stop the later steps, as the argument of `step` is evaluated in any case, but
// the first error is the one returned.
LSTATUS Register() {
  const std::string module = ModulePath();
  LSTATUS status = ERROR_SUCCESS;
  auto step = [&status](LSTATUS result) {
    if (status == ERROR_SUCCESS) status = result;
  };
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    step(SetText(HKEY_CLASSES_ROOT, ClassKey(kClasses[i]), nullptr, kClassNames[i]));
    step(SetText(HKEY_CLASSES_ROOT, ClassKey(kClasses[i]) + "\\InprocServer32", nullptr, module));
    step(SetText(HKEY_CLASSES_ROOT, ClassKey(kClasses[i]) + "\\InprocServer32", "ThreadingModel", "Apartment"));
  }
  step(SetText(HKEY_LOCAL_MACHINE, HelperKey(), nullptr, ""));
  // The explorer bar both ways: by its category and in the user's Explorer Bars key.
  step(SetText(HKEY_CLASSES_ROOT,
               ClassKey(kTestExplorerBarClsid) + "\\Implemented Categories\\" + GuidToString(CATID_InfoBand), nullptr,
               ""));
  step(SetText(HKEY_CURRENT_USER, ExplorerBarKey(), nullptr, ""));
  step(SetText(HKEY_LOCAL_MACHINE, MenuItemKey(), "MenuText", kTestMenuText));
  step(SetText(HKEY_LOCAL_MACHINE, MenuItemKey(), "MenuStatusBar", "Runs the test command"));
  step(SetText(HKEY_LOCAL_MACHINE, MenuItemKey(), "ClsidExtension", GuidToString(kTestCommandClsid)));
  // ToolsMenuItems accepts an entry only with this handler class, a ClsidExtension and a text, so
  // these values belong together.
  step(SetText(HKEY_LOCAL_MACHINE, MenuItemKey(), "Clsid", GuidToString(CLSID_ToolbarExtExec)));
  HKEY toolbar = nullptr;
  LSTATUS opened = RegCreateKeyExA(HKEY_LOCAL_MACHINE, kToolbarKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                   nullptr, &toolbar, nullptr);
  step(opened);
  if (opened == ERROR_SUCCESS) {
    // The reader takes toolbar classes from the value names and ignores the data, so an empty
    // binary value is enough.
    step(RegSetValueExA(toolbar, GuidToString(kTestToolbarClsid).c_str(), 0, REG_BINARY, nullptr, 0));
    RegCloseKey(toolbar);
  }
  return status;
}

// Undoes Register, again trying each step and returning the first error. The category key lies
// below the bar's class key and goes with it.
LSTATUS Unregister() {
  LSTATUS status = ERROR_SUCCESS;
  auto step = [&status](LSTATUS result) {
    if (status == ERROR_SUCCESS) status = result;
  };
  for (const CLSID& clsid : kClasses) step(DeleteTree(HKEY_CLASSES_ROOT, ClassKey(clsid)));
  step(DeleteTree(HKEY_LOCAL_MACHINE, HelperKey()));
  step(DeleteTree(HKEY_CURRENT_USER, ExplorerBarKey()));
  step(DeleteTree(HKEY_LOCAL_MACHINE, MenuItemKey()));
  HKEY toolbar = nullptr;
  // The Toolbar key is shared with other toolbars, so only this band's value is removed. When the
  // key does not open or the value is missing, there is nothing to undo and no error is recorded.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kToolbarKey, 0, KEY_SET_VALUE, &toolbar) == ERROR_SUCCESS) {
    LSTATUS deleted = RegDeleteValueA(toolbar, GuidToString(kTestToolbarClsid).c_str());
    if (deleted != ERROR_FILE_NOT_FOUND) step(deleted);
    RegCloseKey(toolbar);
  }
  return status;
}

template <class T>
HRESULT FactoryFor(REFIID riid, void** ppv) {
  // The temporary pointer gives up its reference at the end of the statement. After a successful
  // QueryInterface the caller's reference keeps the factory alive, and after a failed one the
  // factory is freed.
  return MakeComObject<ClassFactory<T>>(g_locks)->QueryInterface(riid, ppv);
}

}  // namespace

// COM finds this entry point by name, so it needs C linkage and default visibility. The result
// pointer is cleared before the class is looked up, so an unknown class leaves it null.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                             void** ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid == kTestHelperClsid) return FactoryFor<TestHelper>(riid, ppv);
  if (rclsid == kTestToolbarClsid) return FactoryFor<TestToolbar>(riid, ppv);
  if (rclsid == kTestExplorerBarClsid) return FactoryFor<TestExplorerBar>(riid, ppv);
  if (rclsid == kTestCommandClsid) return FactoryFor<TestCommand>(riid, ppv);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// S_OK allows COM to unload the module. While a hosted object is alive the count is above zero and
// the answer is S_FALSE, since unloading would remove the code behind its methods.
extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return g_locks.Count() == 0 ? S_OK : S_FALSE;
}

// The registry status becomes an HRESULT: 0 stays S_OK, and access denied (5) becomes 0x80070005.
extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return HRESULT_FROM_WIN32(static_cast<DWORD>(Register()));
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return HRESULT_FROM_WIN32(static_cast<DWORD>(Unregister()));
}
