// The user's commands in the side panel's tree: the mouse, the context menus and what
// their entries do, and the label edits.
#include <cstring>
#include <optional>
#include <string>

#include "extension/dbclient/login_dialog.h"
#include "extension/dbclient/password_dialog.h"
#include "extension/sidepanel/context_menu.h"
#include "extension/sidepanel/delete_prompts.h"
#include "extension/sidepanel/item_dialog.h"
#include "extension/sidepanel/key_name.h"
#include "extension/sidepanel/notes_dialog.h"
#include "extension/sidepanel/owner_line.h"
#include "extension/sidepanel/side_panel_tree.h"
#include "extension/sidepanel/site_address.h"
#include "extension/sidepanel/value_transfer.h"
#include "extension/wizard/create_new_database.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/web/browser/browser_calls.h"
#include "platform/win/window.h"

namespace {

constexpr char kNotesKey[] = "~DETAILS~";
constexpr char kNewFolderLabel[] = "New Folder";

// Sets the panel's suppress flag for one write of its own, so that the write's change
// notification rebuilds nothing.
class SuppressRefresh {
 public:
  explicit SuppressRefresh(SidePanelTree& panel) : panel_(panel) { panel_.set_suppress_refresh(true); }
  // Writes false rather than restoring an earlier value, so one scope must not be opened inside
  // another: the end of the inner one would clear the flag for the outer.
  ~SuppressRefresh() { panel_.set_suppress_refresh(false); }
  SuppressRefresh(const SuppressRefresh&) = delete;
  SuppressRefresh& operator=(const SuppressRefresh&) = delete;

 private:
  SidePanelTree& panel_;
};

// The last component of a key path.
std::string LastComponent(const std::string& key_path) {
  // "a/b/c" gives "c"; a path without a slash is returned whole.
  const size_t slash = key_path.rfind('/');
  return slash == std::string::npos ? key_path : key_path.substr(slash + 1);
}

}  // namespace

// GetActiveWindow sees only windows of the calling thread and gives null when none of them is
// active; the tree then serves as the owner.
HWND SidePanelTree::DialogOwner() const {
  HWND active = GetActiveWindow();
  return active != nullptr ? active : tree_;
}

void SidePanelTree::Select(HTREEITEM item) {
  SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  SendMessageA(tree_, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item));
}

void SidePanelTree::OnDoubleClick() {
  const TreeNode* node = NodeOf(ItemAtMessagePos());
  // Only the logged-out node reacts; a double click elsewhere is left to the tree view.
  if (node == nullptr || node->kind != NodeKind::kLoggedOut) return;
  CommandScope running(*this);
  LoginToDatabase(login_, module_);
}

void SidePanelTree::OnRightClick() {
  HTREEITEM item = ItemAtMessagePos();
  const TreeNode* node = NodeOf(item);
  if (node == nullptr) return;
  CommandScope running(*this);
  // Copied before the menu opens, because the node pointer may no longer be valid once the menu's
  // modal loop has run.
  const NodeKind kind = node->kind;
  std::optional<PanelMenu> menu = ContextMenuOfKind(static_cast<uint32_t>(kind));
  // A kind without a menu still gets the selection that a right click is expected to make.
  if (!menu) {
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    return;
  }
  DWORD position = GetMessagePos();
  // The GET_X_LPARAM and GET_Y_LPARAM macros keep the sign, which matters on a monitor left of or
  // above the primary one, where screen coordinates are negative.
  const UINT command = TrackContextMenu(module_, *menu, tree_, POINT{GET_X_LPARAM(position), GET_Y_LPARAM(position)});
  // The node is looked up again: nothing removes it while the command runs, but the
  // menu's modal loop served other calls.
  if (command != 0 && NodeOf(item) != nullptr) RunCommand(item, kind, command);
}

void SidePanelTree::RunCommand(HTREEITEM item, NodeKind kind, UINT command) {
  // Taken by value, so that the label and key path stay usable while the command changes the tree.
  // The caller must have checked that the item has a node, as OnRightClick does.
  const TreeNode node = *NodeOf(item);
  switch (static_cast<PanelCommand>(command)) {
    case PanelCommand::kOpenDefaultDatabase:
      LoginToDatabase(login_, module_);
      return;
    case PanelCommand::kOpenDatabase:
    case PanelCommand::kOpenDifferentDatabase:
      // Both commands end the current login before asking for the next one, unlike
      // kOpenDefaultDatabase, which logs in directly.
      LogOut(login_);
      LoginToDatabase(login_, module_);
      return;
    case PanelCommand::kCreateNewDatabase: {
      LogOut(login_);
      // The call needs these two strings, but nothing here reads them afterwards.
      std::string file_name, directory;
      CreateNewDatabase(login_, module_, file_name, directory);
      return;
    }
    case PanelCommand::kCloseDatabase:
      LogOut(login_);
      return;
    case PanelCommand::kRenameDatabase:
      SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      // Only starts the edit in place; the new name arrives later in OnEndLabelEdit, which writes
      // it to the database.
      SendMessageA(tree_, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(item));
      return;
    case PanelCommand::kChangeDatabasePassword:
      SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      ChangeDatabasePassword(module_);
      return;
    case PanelCommand::kNewFolder:
      NewFolder(item);
      return;
    case PanelCommand::kNewItem:
      NewItem(item);
      return;
    case PanelCommand::kEditItem:
      EditItem(item);
      return;
    case PanelCommand::kDelete:
    case PanelCommand::kDeleteItem:
      // For a personal folder the flag is set around the whole of Delete, including its
      // confirmation box. Other kinds are deleted without it, so the change notification is
      // handled as usual.
      if (kind == NodeKind::kPersonalFolder) {
        SuppressRefresh own_write(*this);
        Delete(item);
      } else {
        Delete(item);
      }
      return;
    case PanelCommand::kCopyName:
      SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      CopyTextToClipboard(tree_, node.label);
      return;
    case PanelCommand::kCopyValue:
      if (kind == NodeKind::kPersonalItem) SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      // The value is read from the database at this moment, not cut out of the label, which holds
      // it only when values are displayed.
      CopyTextToClipboard(tree_, LookupValue(node.key_path));
      return;
    case PanelCommand::kNavigateToSite:
      NavigateToSite(node);
      return;
    case PanelCommand::kEditFolderNotes:
      // The notes of a folder are a key below it: folder "a/b" keeps them at "a/b/~DETAILS~". A
      // folder without a key path has no place for them, so the command does nothing.
      if (!node.key_path.empty()) EditNotes(item, node.key_path + "/" + kNotesKey);
      return;
    case PanelCommand::kEditNotes:
      // Here the clicked node is the notes node itself, so its own path is the notes key and its
      // parent is the folder.
      EditNotes(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_PARENT,
                                                         reinterpret_cast<LPARAM>(item))),
                node.key_path);
      return;
    case PanelCommand::kDeleteNotes:
      DeleteNotes(item);
      return;
  }
}

// Making a folder takes two steps. This one writes nothing to the database: it inserts a temporary
// item and opens its label for editing. When the edit ends, OnEndLabelEdit hands the text to
// FinishNewFolder, which removes the temporary item and creates the key.
void SidePanelTree::NewFolder(HTREEITEM item) {
  const TreeNode* node = NodeOf(item);
  if (node == nullptr || node->key_path.empty()) return;
  TVINSERTSTRUCTA insert{};
  insert.hParent = item;
  insert.hInsertAfter = TVI_SORT;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  std::string label = kNewFolderLabel;
  insert.item.pszText = label.data();
  insert.item.iImage = kImageFolder;
  insert.item.iSelectedImage = kImageFolder;
  auto temporary =
      reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  if (temporary == nullptr) return;
  // Must be set before the edit starts, since the active flag is what tells the end of this edit
  // from a rename; the temporary item gets no TreeNode here.
  pending_folder_ = PendingFolder{true, NodeKind::kPersonalFolder, temporary, item, node->key_path};
  Select(temporary);
  SendMessageA(tree_, TVM_EDITLABELA, 0, reinterpret_cast<LPARAM>(temporary));
}

void SidePanelTree::NewItem(HTREEITEM item) {
  ItemDialog dialog;
  if (!dialog.Show(module_, DialogOwner())) return;
  // Looked up only after the modal dialog, during which the node or the connection may have gone.
  const TreeNode* node = NodeOf(item);
  IDBConnection* db = session_.connection();
  if (node == nullptr || db == nullptr) return;
  const std::string name = CleanKeyName(dialog.name());
  const std::string key_path = node->key_path + "/" + name;
  // With values displayed, name "PIN" and value "12" give the label "PIN - 12"; otherwise the
  // label is "PIN".
  const std::string label = display_values_ ? name + " - " + dialog.value() : name;
  SuppressRefresh own_write(*this);
  // The key is written first, so a failure leaves the tree as it was.
  if (FAILED(db->CreateKey(session_.GetMasterKey().Get(), BStr::FromUtf8(key_path).Get(),
                           BStr::FromUtf8(dialog.value()).Get())))
    return;
  if (HTREEITEM added = Insert(item, TVI_SORT, NodeKind::kPersonalItem, key_path, label, kImagePersonalItem))
    Select(added);
}

// Changes the value of an item under its existing key path; the name in the dialog is not read
// back. The stored value is looked up before the dialog opens, and a failed lookup ends the
// command without showing it.
void SidePanelTree::EditItem(HTREEITEM item) {
  SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  const TreeNode* node = NodeOf(item);
  IDBConnection* db = session_.connection();
  if (node == nullptr || db == nullptr) return;
  // A copy, because the node pointer must not be used after the dialog's modal loop.
  const std::string key_path = node->key_path;
  BStr value;
  if (FAILED(db->LookupKey(session_.GetMasterKey().Get(), BStr::FromUtf8(key_path).Get(), value.Receive()))) return;
  ItemDialog dialog(node->label, Utf16ToUtf8(value.View()));
  if (!dialog.Show(module_, DialogOwner())) return;
  // Fetched again, and the item checked again, since a logout or rebuild during the dialog would
  // make the earlier results stale.
  db = session_.connection();
  if (db == nullptr || NodeOf(item) == nullptr) return;
  SuppressRefresh own_write(*this);
  if (FAILED(db->CreateKey(session_.GetMasterKey().Get(), BStr::FromUtf8(key_path).Get(),
                           BStr::FromUtf8(dialog.value()).Get())))
    return;
  // The label a build would give it: the key's own name, and the new value when shown.
  const std::string name = LastComponent(key_path);
  const std::string label = display_values_ ? name + " - " + dialog.value() : name;
  auto parent =
      reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(item)));
  // The new item goes in directly behind the old one, which is deleted afterwards, so the entry
  // keeps its place among its siblings. Deleting first would lose the item that marks the
  // position.
  HTREEITEM replaced = Insert(parent, item, NodeKind::kPersonalItem, key_path, label, kImagePersonalItem);
  SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  if (replaced != nullptr) Select(replaced);
}

void SidePanelTree::Delete(HTREEITEM item) {
  if (!ConfirmDelete(tree_)) return;
  // Node and connection are read after the confirmation, not before it, so that they are current
  // when the key is deleted.
  const TreeNode* node = NodeOf(item);
  IDBConnection* db = session_.connection();
  if (node == nullptr || db == nullptr) return;
  const HRESULT status = db->DeleteKey(session_.GetMasterKey().Get(), BStr::FromUtf8(node->key_path).Get());
  // The item leaves the tree only when the database has deleted the key; otherwise it stays and
  // the user is told the status.
  if (SUCCEEDED(status)) {
    SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
  } else {
    ReportDeleteFailure(tree_, status);
  }
}

void SidePanelTree::NavigateToSite(const TreeNode& node) {
  IWebBrowser2* browser = site_.browser();
  if (browser == nullptr || node.label.empty()) return;
  // The label is stored data: only a host name is opened, as the address bar would.
  if (std::optional<std::string> address = SiteAddress(node.label)) NavigateTo(browser, *address);
}

// Serves both the folder's command and the notes node's own. The folder is needed only to insert a
// notes node when none exists; with a null folder the notes are still written, but no node is
// added.
void SidePanelTree::EditNotes(HTREEITEM folder, const std::string& notes_key) {
  std::string notes = LookupValue(notes_key);
  NotesDialog dialog(std::move(notes));
  if (!dialog.Show(module_, DialogOwner())) return;
  IDBConnection* db = session_.connection();
  if (db == nullptr) return;
  {
    // The inner block limits the flag to the write; the tree changes below run after it has been
    // cleared.
    SuppressRefresh own_write(*this);
    if (FAILED(db->CreateKey(session_.GetMasterKey().Get(), BStr::FromUtf8(notes_key).Get(),
                             BStr::FromUtf8(dialog.notes()).Get())))
      return;
  }
  // A notes node already in the tree is reused, so editing existing notes does not add a second
  // one.
  HTREEITEM notes_item = nodes_.FindByKeyPath(notes_key);
  if (notes_item == nullptr && folder != nullptr && NodeOf(folder) != nullptr)
    notes_item = Insert(folder, TVI_FIRST, NodeKind::kFolderNotes, notes_key, "Folder Notes", kImageFolderNotes);
  if (notes_item != nullptr) Select(notes_item);
}

// Asks for no confirmation. The notes are read first, and when that fails neither the key nor the
// item is touched.
void SidePanelTree::DeleteNotes(HTREEITEM item) {
  const TreeNode* node = NodeOf(item);
  IDBConnection* db = session_.connection();
  if (node == nullptr || db == nullptr) return;
  const BStr master_key = session_.GetMasterKey();
  const BStr key_path = BStr::FromUtf8(node->key_path);
  BStr notes;
  if (FAILED(db->LookupKey(master_key.Get(), key_path.Get(), notes.Receive()))) return;
  SuppressRefresh own_write(*this);
  db->DeleteKey(master_key.Get(), key_path.Get());
  SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

// Returning TRUE cancels the edit. The two branch nodes are refused here; other kinds may start
// one, but OnEndLabelEdit accepts a new text only for the database, the owner and a pending
// folder.
BOOL SidePanelTree::OnBeginLabelEdit(HTREEITEM item) {
  if (pending_folder_.active) return FALSE;
  const TreeNode* node = NodeOf(item);
  const bool branch =
      node != nullptr && (node->kind == NodeKind::kPersonalBranch || node->kind == NodeKind::kWebFormBranch);
  return branch ? TRUE : FALSE;
}

// TRUE makes the tree view keep the text in the edit structure, FALSE puts the old label back. The
// database is written before the node, so a refused write leaves both labels unchanged.
BOOL SidePanelTree::OnEndLabelEdit(NMTVDISPINFOA& edit) {
  CommandScope running(*this);
  if (pending_folder_.active) return FinishNewFolder(edit.item.pszText);
  const char* text = edit.item.pszText;
  // The tree view passes a null text when the user cancelled the edit.
  if (text == nullptr || *text == '\0') return FALSE;
  const TreeNode* node = NodeOf(edit.item.hItem);
  IDBConnection* db = session_.connection();
  if (node == nullptr || db == nullptr) return FALSE;
  // Starts from a copy, so that only the label changes and the other fields carry over.
  TreeNode renamed = *node;
  if (node->kind == NodeKind::kDatabase) {
    SuppressRefresh own_write(*this);
    if (FAILED(db->SetDBName(BStr::FromUtf8(text).Get()))) return FALSE;
    renamed.label = text;
  } else if (node->kind == NodeKind::kOwner) {
    // The caption stays the panel's: "Owner: Bob" makes Bob the owner.
    const std::string owner = OwnerOfLine(text);
    if (owner.empty()) return FALSE;
    SuppressRefresh own_write(*this);
    if (FAILED(db->SetOwner(BStr::FromUtf8(owner).Get()))) return FALSE;
    renamed.label = OwnerLine(owner);
    if (renamed.label.size() >= static_cast<size_t>(edit.item.cchTextMax)) return FALSE;
    // The tree view takes its label from this buffer, so the rebuilt line has to be written back.
    // For "Bob" that is "Owner: Bob", 10 bytes and the terminator; the check above requires room
    // for both.
    std::memcpy(edit.item.pszText, renamed.label.c_str(), renamed.label.size() + 1);
  } else {
    return FALSE;
  }
  nodes_.Add(edit.item.hItem, std::move(renamed));
  return TRUE;
}

BOOL SidePanelTree::FinishNewFolder(const char* text) {
  // Clears the pending state before anything can return, so the next label edit is treated as an
  // ordinary one.
  const PendingFolder pending = std::exchange(pending_folder_, PendingFolder{});
  // The temporary item goes whatever the edit gave; a folder made takes its place.
  SendMessageA(tree_, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(pending.item));
  IDBConnection* db = session_.connection();
  // A cancelled or empty edit makes no folder, nor does a parent that vanished while the label was
  // open.
  if (text == nullptr || *text == '\0' || db == nullptr || NodeOf(pending.parent) == nullptr) return FALSE;
  const std::string name = CleanKeyName(text);
  // Parent "a/b" and the cleaned name "c" give the key "a/b/c"; the label uses the same cleaned
  // name, not the text as typed.
  const std::string key_path = pending.parent_key_path + "/" + name;
  SuppressRefresh own_write(*this);
  // A key without a value is a folder.
  if (FAILED(db->CreateKey(session_.GetMasterKey().Get(), BStr::FromUtf8(key_path).Get(), BStr::FromUtf8("").Get())))
    return FALSE;
  Insert(pending.parent, TVI_SORT, pending.kind, key_path, name, kImageFolder);
  return TRUE;
}
