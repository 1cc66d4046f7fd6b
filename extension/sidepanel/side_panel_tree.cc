#include "extension/sidepanel/side_panel_tree.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "extension/core/toolbar_messages.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/dbclient/setting_values.h"
#include "extension/resources/artwork.h"
#include "extension/resources/icon_ids.h"
#include "extension/settings/settings_table.h"
#include "extension/sidepanel/owner_line.h"
#include "extension/sidepanel/sibling_order.h"
#include "extension/sidepanel/value_transfer.h"
#include "platform/win/shell/drag_drop.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/win/shell/system_info.h"
#include "platform/win/toolbar/bitmap.h"
#include "platform/win/window.h"

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TVS_HASBUTTONS |
                             TVS_HASLINES | TVS_EDITLABELS | TVS_SHOWSELALWAYS | TVS_NOTOOLTIPS;
constexpr char kPanelProperty[] = "TaviskoSidePanelTree";
constexpr char kNotesKey[] = "~DETAILS~";
constexpr char kCopyKey = 3;  // Ctrl+C as a character

// ListKeyValues flags.
constexpr unsigned kHasChildren = 0x1;
constexpr unsigned kHasValue = 0x2;

// The toolbar control of the browser's window, searched below its top-level window.
HWND FindToolbarControl(IWebBrowser2* browser) {
  SHANDLE_PTR top = 0;
  if (browser == nullptr || FAILED(browser->get_HWND(&top)) || top == 0) return nullptr;
  return FindToolbarWindow(reinterpret_cast<HWND>(top));
}

// 32-bit pictures on systems that draw them (version 5.1), else device colours with a
// mask.
UINT ImageListFlagsForSystem() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version) && version.dwMajorVersion >= 5 && version.dwMinorVersion == 1) return ILC_COLOR32;
  return ILC_COLORDDB | ILC_MASK;
}

std::string Text(const BStr& text) { return Utf16ToUtf8(text.View()); }

// Element (row, column) of a two-dimensional BSTR array; empty when it cannot be read.
std::string ArrayText(SAFEARRAY* array, LONG row, LONG column) {
  const LONG at[2] = {row, column};
  BStr text;
  if (FAILED(SafeArrayGetElement(array, at, text.Receive()))) return {};
  return Text(text);
}

// The flags of a listed key, read as "%X" reads them. The server writes bare hex digits,
// which are read without the scanner: a large folder lists thousands.
unsigned ListedFlags(const std::string& text) {
  unsigned flags = 0;
  const char* end = text.data() + text.size();
  auto [at, error] = std::from_chars(text.data(), end, flags, 16);
  if (error == std::errc() && at == end && !text.empty()) return flags;
  if (std::sscanf(text.c_str(), "%X", &flags) != 1) flags = 0;
  return flags;
}

}  // namespace

SidePanelTree::SidePanelTree(LoginState& login, HINSTANCE module)
    : login_(login), module_(module), session_(login) {}

SidePanelTree::~SidePanelTree() {
  if (registered_) login_.Unregister(this);
  DestroyTree();
  if (images_ != nullptr) ImageList_Destroy(images_);
}

HWND SidePanelTree::Create(HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  RegisterTreeViewClass();
  HWND tree = CreateWindowExA(WS_EX_CLIENTEDGE, WC_TREEVIEWA, nullptr, kTreeStyle, 0, 0, client.right - client.left,
                              client.bottom - client.top, parent, nullptr, nullptr, nullptr);
  if (tree == nullptr) return nullptr;
  // Our procedure goes in front of the tree view's: the timers, the copy key and the
  // notifications that come back reflected from the parent.
  tree_ = tree;
  SetPropA(tree_, kPanelProperty, this);
  tree_proc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SidePanelTree::TreeProc)));

  CreateImageList();
  if (!registered_) {
    login_.Register(this);
    registered_ = true;
  }
  if (login_.IsLoggedIn()) {
    Build();
  } else {
    ShowLoggedOut();
  }
  toolbar_ = FindToolbarControl(site_.browser());
  return tree_;
}

void SidePanelTree::CreateImageList() {
  if (images_ == nullptr) {
    images_ = ImageList_Create(kTreeIconSize, kTreeIconSize, ImageListFlagsForSystem(), 1, 10);
    // Registering again gives the same icons.
    RegisterArtwork(module_);
    for (int id : kTreeIconsInOrder) {
      HANDLE icon = LoadImageA(module_, MAKEINTRESOURCEA(id), IMAGE_ICON, kTreeIconSize, kTreeIconSize,
                               LR_DEFAULTCOLOR);
      ImageList_AddIcon(images_, static_cast<HICON>(icon));
    }
  }
  SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images_));
}

void SidePanelTree::DestroyTree() {
  note_tip_.Hide();
  if (IsWindow(tree_)) {
    // Unhooked first: a window the panel cannot destroy (one of another thread, which
    // its own thread destroys later) never calls into a panel that has gone.
    RemovePropA(tree_, kPanelProperty);
    SetWindowLongPtrA(tree_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tree_proc_));
    DestroyWindow(tree_);
  }
  tree_ = nullptr;
  nodes_.Clear();
  waiting_ = kNothingWaits;
}

void SidePanelTree::OnLogin() { Arm(kBuildTimer, 0); }

void SidePanelTree::OnLogout() { Arm(kShowLoggedOutTimer, 0); }

void SidePanelTree::OnDatabaseChanged() {
  if (!suppress_refresh_) RequestRebuild();
}

void SidePanelTree::RequestRebuild() { Arm(kRebuildTimer, kRebuildDelay); }

void SidePanelTree::Arm(UINT_PTR timer, UINT delay) {
  if (!IsWindow(tree_)) return;
  if (command_running()) {
    Defer(timer);
  } else {
    SetTimer(tree_, timer, delay, nullptr);
  }
}

void SidePanelTree::Defer(UINT_PTR timer) {
  if (timer == kBuildTimer && waiting_ == kRebuildTimer) return;
  waiting_ = timer;
}

void SidePanelTree::ArmWaiting() {
  if (waiting_ != kNothingWaits && IsWindow(tree_)) SetTimer(tree_, std::exchange(waiting_, kNothingWaits), 0, nullptr);
}

SidePanelTree::CommandScope::~CommandScope() {
  if (--panel_.commands_running_ == 0) panel_.ArmWaiting();
}

LRESULT CALLBACK SidePanelTree::TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<SidePanelTree*>(GetPropA(hwnd, kPanelProperty));
  if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    WNDPROC tree_proc = self->tree_proc_;
    RemovePropA(hwnd, kPanelProperty);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tree_proc));
    if (self->tree_ == hwnd) self->tree_ = nullptr;
    return CallWindowProcA(tree_proc, hwnd, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT SidePanelTree::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kShowLoggedOutTimer || wParam == kBuildTimer || wParam == kRebuildTimer) {
        OnTimer(wParam);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == static_cast<WPARAM>(kCopyKey)) {
        CopySelectedValue();
        return 0;
      }
      break;
    case OCM_NOTIFY:
      if (const auto* header = reinterpret_cast<const NMHDR*>(lParam); header != nullptr && header->hwndFrom == tree_)
        return OnNotify(*header);
      break;
    default:
      break;
  }
  return CallWindowProcA(tree_proc_, tree_, message, wParam, lParam);
}

LRESULT SidePanelTree::OnNotify(const NMHDR& header) {
  switch (header.code) {
    case TVN_DELETEITEMA:
      nodes_.Remove(reinterpret_cast<const NMTREEVIEWA&>(header).itemOld.hItem);
      return 0;
    case TVN_BEGINDRAGA:
      BeginDrag(reinterpret_cast<const NMTREEVIEWA&>(header).itemNew.hItem);
      return 0;
    case NM_CLICK:
      OnClick();
      return 0;
    case NM_DBLCLK:
      OnDoubleClick();
      return 0;
    case NM_RCLICK:
      OnRightClick();
      return 1;  // the tree shows no menu of its own
    case TVN_BEGINLABELEDITA:
      return OnBeginLabelEdit(reinterpret_cast<const NMTVDISPINFOA&>(header).item.hItem);
    case TVN_ENDLABELEDITA:
      // The work that came due during the edit runs once the edit has ended (the end
      // of the edit's CommandScope).
      return OnEndLabelEdit(const_cast<NMTVDISPINFOA&>(reinterpret_cast<const NMTVDISPINFOA&>(header)));
    default:
      return 0;
  }
}

void SidePanelTree::OnTimer(UINT_PTR timer) {
  KillTimer(tree_, timer);
  if (command_running()) {
    // Nothing may go from under a command; it runs when the command has ended.
    Defer(timer);
    return;
  }
  const bool editing = SendMessageA(tree_, TVM_GETEDITCONTROL, 0, 0) != 0;
  if (timer == kShowLoggedOutTimer) {
    // A logout takes the database away at once; an open edit is cancelled.
    waiting_ = kNothingWaits;
    if (editing) SendMessageA(tree_, TVM_ENDEDITLABELNOW, TRUE, 0);
    ShowLoggedOut();
    return;
  }
  if (editing) {
    Defer(timer);
    return;
  }
  if (timer == kRebuildTimer) ShowLoggedOut();
  Build();
}

void SidePanelTree::DeleteAllItems() {
  note_tip_.Hide();
  SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  // Each deletion freed its node; nothing may outlive the items.
  nodes_.Clear();
  pending_folder_ = PendingFolder{};
}

void SidePanelTree::ShowLoggedOut() {
  if (!IsWindow(tree_)) return;
  DeleteAllItems();
  session_.SetListener(nullptr);
  session_.Disconnect();
  Insert(TVI_ROOT, TVI_SORT, NodeKind::kLoggedOut, "", kLoggedOutLine, kImageDatabase);
}

void SidePanelTree::Build() {
  if (!IsWindow(tree_)) return;
  // 1. The session, with events.
  if (!session_.Connect(true)) {
    ShowLoggedOut();
    return;
  }
  // 2. The listener and the display-values flag (kept when the setting cannot be read).
  session_.SetListener(this);
  if (std::optional<DWORD> display = ReadNumberSetting(kDBEnableDisplayValues)) display_values_ = *display != 0;
  // 3. An empty tree.
  DeleteAllItems();
  // 4. What the information lines show; a failing getter leaves its text empty.
  IDBConnection* db = session_.connection();
  BStr name, owner, modified, accessed;
  db->GetDBName(name.Receive());
  db->GetOwner(owner.Receive());
  db->GetLastModifiedStr(modified.Receive());
  db->GetLastAccessedDateStr(accessed.Receive());
  // 5. The fixed nodes.
  HTREEITEM database = Insert(TVI_ROOT, TVI_SORT, NodeKind::kDatabase, "", Text(name), kImageDatabase);
  HTREEITEM information =
      Insert(database, TVI_SORT, NodeKind::kInformation, "", "Database Information", kImageInformation);
  HTREEITEM personal =
      Insert(database, TVI_SORT, NodeKind::kPersonalBranch, "Userdata", "My Personal Data", kImagePersonalData);
  HTREEITEM web_forms = Insert(database, TVI_SORT, NodeKind::kWebFormBranch, "Webforms", "Web Forms", kImageWebForms);
  Insert(information, TVI_SORT, NodeKind::kLocation, "", "Location: " + ReadRememberedPath(), kImageInformationLine);
  Insert(information, TVI_SORT, NodeKind::kLastAccessed, "", "Last Accessed: " + Text(accessed),
         kImageInformationLine);
  Insert(information, TVI_SORT, NodeKind::kLastModified, "", "Last Modified: " + Text(modified),
         kImageInformationLine);
  Insert(information, TVI_FIRST, NodeKind::kOwner, "", OwnerLine(Text(owner)), kImageInformationLine);
  // 6. The two trees of the database.
  BStr master_key = session_.GetMasterKey();
  FillBranch(Branch::kWebForms, web_forms, "Webforms", true, master_key.Get());
  FillBranch(Branch::kPersonal, personal, "Userdata", true, master_key.Get());
  // 7. Web Forms stays collapsed.
  SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(database));
  SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(personal));
}

void SidePanelTree::FillBranch(Branch branch, HTREEITEM parent, const std::string& key_path, bool top_level,
                               BSTR master_key) {
  IDBConnection* db = session_.connection();
  if (db == nullptr) return;
  Variant list;
  if (FAILED(db->ListKeyValues(master_key, BStr::FromUtf8(key_path).Get(), list.Receive()))) return;
  if ((list->vt & VT_ARRAY) == 0 || list->parray == nullptr) return;
  LONG last = -1;
  if (FAILED(SafeArrayGetUBound(list->parray, 1, &last))) return;
  const bool personal = branch == Branch::kPersonal;
  // The children in the listing's order; each goes in sorted, except the notes, which
  // go in first.
  struct Child {
    NodeKind kind;
    std::string path;
    std::string label;
    int image;
    bool first;
    bool has_children;
  };
  std::vector<Child> children;
  for (LONG i = 0; i <= last; ++i) {
    const std::string name = ArrayText(list->parray, i, 0);
    const unsigned flags = ListedFlags(ArrayText(list->parray, i, 1));
    Child child{NodeKind::kPersonalFolder, key_path + "/" + name, name, kImageFolder, false,
                (flags & kHasChildren) != 0};
    if (top_level) {
      // Everything right below a tree's root is a folder of that tree.
      if (!personal) {
        child.kind = NodeKind::kWebFormEntry;
        child.image = kImageWebFormEntry;
      }
    } else if ((flags & (kHasValue | kHasChildren)) == kHasValue) {
      if (name == kNotesKey) {
        child.kind = NodeKind::kFolderNotes;
        child.label = "Folder Notes";
        child.image = kImageFolderNotes;
        child.first = true;
      } else {
        // The value is looked up only when it is shown.
        if (display_values_) {
          BStr value;
          if (FAILED(db->LookupKey(master_key, BStr::FromUtf8(child.path).Get(), value.Receive()))) value = BStr();
          child.label += " - " + Text(value);
        }
        child.kind = personal ? NodeKind::kPersonalItem : NodeKind::kWebFormValue;
        child.image = personal ? kImagePersonalItem : kImageWebFormValue;
      }
    } else if (!personal) {
      child.kind = NodeKind::kWebFormFolder;
    }
    children.push_back(std::move(child));
  }
  // Each child goes in last, in the order its sorted and first inserts would give: a
  // sorted insert scans the siblings before it, which is quadratic in a large folder.
  std::vector<SiblingInsert> inserts;
  inserts.reserve(children.size());
  for (const Child& child : children) inserts.push_back({child.label, child.first});
  for (size_t at : FinalSiblingOrder(inserts)) {
    Child& child = children[at];
    HTREEITEM item = Insert(parent, TVI_LAST, child.kind, child.path, std::move(child.label), child.image);
    if (item != nullptr && child.has_children) FillBranch(branch, item, child.path, false, master_key);
  }
}

HTREEITEM SidePanelTree::Insert(HTREEITEM parent, HTREEITEM after, NodeKind kind, std::string key_path,
                                std::string label, int image) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = label.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = image;
  auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  if (item != nullptr) nodes_.Add(item, TreeNode{kind, std::move(key_path), std::move(label)});
  return item;
}

std::string SidePanelTree::LookupValue(const std::string& key_path) {
  IDBConnection* db = session_.connection();
  if (db == nullptr) return {};
  BStr value;
  if (FAILED(db->LookupKey(session_.GetMasterKey().Get(), BStr::FromUtf8(key_path).Get(), value.Receive())))
    return {};
  return Text(value);
}

HTREEITEM SidePanelTree::ItemAtMessagePos() const {
  DWORD position = GetMessagePos();
  TVHITTESTINFO hit{};
  hit.pt = POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  ScreenToClient(tree_, &hit.pt);
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void SidePanelTree::OnClick() {
  const TreeNode* node = NodeOf(ItemAtMessagePos());
  if (node == nullptr || node->kind != NodeKind::kFolderNotes) {
    note_tip_.Hide();
    return;
  }
  const std::string notes = LookupValue(node->key_path);
  if (notes.empty()) return;
  DWORD position = GetMessagePos();
  note_tip_.Show(tree_, notes, POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)});
}

void SidePanelTree::CopySelectedValue() {
  auto selected = reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
  const TreeNode* node = NodeOf(selected);
  if (node == nullptr || (node->kind != NodeKind::kWebFormValue && node->kind != NodeKind::kPersonalItem)) return;
  CopyTextToClipboard(tree_, LookupValue(node->key_path));
}

void SidePanelTree::BeginDrag(HTREEITEM item) {
  SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  const TreeNode* node = NodeOf(item);
  if (node == nullptr || (node->kind != NodeKind::kWebFormValue && node->kind != NodeKind::kPersonalItem)) return;
  DWORD effect = DROPEFFECT_NONE;
  DragText(LookupValue(node->key_path), &effect);
}
