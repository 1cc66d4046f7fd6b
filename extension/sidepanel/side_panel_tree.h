// The side panel's content: a tree view that shows the remembered database while the
// process is logged in (its name, a "Database Information" branch, "My Personal Data"
// with the Userdata tree and "Web Forms" with the Webforms tree), and the single line
// "Currently not logged in to a database." otherwise. The side panel band
// (extension/toolbar/side_panel_band.h) hosts it.
//
// The panel follows the process's LoginState and its own DatabaseSession's events, and
// never rebuilds inside those calls: each arms a timer on the tree window, and the
// work runs later in the window's own message loop:
//   timer 0 (delay 0)     show logged out       (a logout)
//   timer 1 (delay 0)     build                 (a login)
//   timer 2 (delay 1000)  rebuild: show logged out, then build (a change of the
//                         database, unless the panel made it itself: suppress_refresh)
// Arming a timer again before it fires replaces it, so two changes within a second give
// one rebuild; each timer is killed when it fires. A build or rebuild that comes due
// while the user edits a label waits until the edit ends, so that it is not lost.
//
// Each item of the built tree has a node (tree_node.h) for exactly as long as the item
// exists. A single click on a "Folder Notes" node shows the notes below the mouse
// (NoteTip); Ctrl+C on a value node copies its value to the clipboard; dragging a value
// node drags its value as plain text.
//
// The user's commands (side_panel_commands.cc): a double click on the logged-out line
// logs in; a right click opens the context menu of the node's kind (context_menu.h) and
// runs the chosen command to its end inside the notification, dialogs included; label
// edits name a new folder, rename the database and change its owner. Every write goes
// through the panel's session with the remembered password as master key. While a
// command runs, the timers' work (a logout's included) waits until it has ended, so
// that no rebuild takes away the items a command works on.
//
// Used on the thread of the browser window that hosts the band; the session is that
// thread's.
#pragma once

#include <string>

#include "extension/core/band_content.h"
#include "extension/dbclient/database_session.h"
#include "extension/dbclient/login_state.h"
#include "extension/sidepanel/note_tip.h"
#include "extension/sidepanel/tree_node.h"
#include "platform/win/toolbar/image_list.h"
#include "platform/win/treeview/tree_view.h"
#include "platform/win/win_types.h"

inline constexpr char kLoggedOutLine[] = "Currently not logged in to a database.";

class SidePanelTree final : public BandContent, public LoginObserver, public SessionListener {
 public:
  // Timers on the tree window, and their delays in milliseconds.
  static constexpr UINT_PTR kShowLoggedOutTimer = 0;
  static constexpr UINT_PTR kBuildTimer = 1;
  static constexpr UINT_PTR kRebuildTimer = 2;
  static constexpr UINT kRebuildDelay = 1000;

  // Follows `login` (registered once the tree exists); `module` holds the icons.
  SidePanelTree(LoginState& login, HINSTANCE module);
  // Leaves the LoginState, frees every node, destroys the tree and the NoteTip, then
  // the session (which disconnects).
  ~SidePanelTree();
  SidePanelTree(const SidePanelTree&) = delete;
  SidePanelTree& operator=(const SidePanelTree&) = delete;

  void SetSite(IUnknown* site) override { site_.Set(site); }
  // Creates the tree as a child of `parent`, filling its client area, with the image
  // list of the icons; registers with the LoginState (once); builds when the process is
  // logged in, else shows logged out; and looks for the toolbar control of the site's
  // browser window (FindToolbarWindow). Null when the tree cannot be made.
  HWND Create(HWND parent) override;
  HWND window() const override { return tree_; }

  // The toolbar control found when the tree was created, or null.
  HWND toolbar() const { return toolbar_; }
  // Destroys the tree window (when there is one), freeing every node; Create makes a
  // new one.
  void DestroyTree();

  // LoginObserver: arm timer 1 or timer 0 (delay 0). Nothing without a tree.
  void OnLogin() override;
  void OnLogout() override;
  // SessionListener: a change arms the rebuild unless suppress_refresh is set; a
  // logout-now needs nothing more (the session logged the process out).
  void OnDatabaseChanged() override;
  void OnDatabaseLogoutNow() override {}

  // Arms timer 2 (kRebuildDelay), replacing one already armed.
  void RequestRebuild();
  // Set while the panel's own commands change the database, so that their change
  // notifications cause no rebuild.
  void set_suppress_refresh(bool suppress) { suppress_refresh_ = suppress; }
  bool suppress_refresh() const { return suppress_refresh_; }

  // Whether a command of the user (a menu, its dialogs and writes) is running.
  bool command_running() const { return commands_running_ > 0; }

  // The node of a tree item, or null.
  const TreeNode* NodeOf(HTREEITEM item) const { return nodes_.Find(item); }
  size_t node_count() const { return nodes_.size(); }
  // Whether value nodes show their values (DBEnableDisplayValues at the last build).
  bool display_values() const { return display_values_; }
  HIMAGELIST images() const { return images_; }
  const NoteTip& note_tip() const { return note_tip_; }
  DatabaseSession& session() { return session_; }

 private:
  enum class Branch { kPersonal, kWebForms };

  static LRESULT CALLBACK TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(const NMHDR& header);
  void OnTimer(UINT_PTR timer);

  void CreateImageList();
  void DeleteAllItems();
  void ShowLoggedOut();
  void Build();
  void FillBranch(Branch branch, HTREEITEM parent, const std::string& key_path, bool top_level, BSTR master_key);
  HTREEITEM Insert(HTREEITEM parent, HTREEITEM after, NodeKind kind, std::string key_path, std::string label,
                   int image);
  // The value stored at `key_path`, empty when the lookup fails.
  std::string LookupValue(const std::string& key_path);
  // The item under the mouse position of the message being handled.
  HTREEITEM ItemAtMessagePos() const;

  // A single click: the notes of a notes node below the mouse, else the popup hides.
  void OnClick();
  // Ctrl+C: the selected value node's value to the clipboard.
  void CopySelectedValue();
  // The begin-drag notification for `item`.
  void BeginDrag(HTREEITEM item);

  // Marks a command as running for its lifetime; the timers' work that came due
  // meanwhile runs when the last one ends.
  class CommandScope {
   public:
    explicit CommandScope(SidePanelTree& panel) : panel_(panel) { ++panel_.commands_running_; }
    ~CommandScope();
    CommandScope(const CommandScope&) = delete;
    CommandScope& operator=(const CommandScope&) = delete;

   private:
    SidePanelTree& panel_;
  };
  // Arms `timer` with `delay`, or, while a command runs, keeps it waiting for the end.
  void Arm(UINT_PTR timer, UINT delay);
  // Keeps `timer` waiting: a rebuild outranks a build, otherwise the latest wins.
  void Defer(UINT_PTR timer);
  // Arms the timer that waits, if any.
  void ArmWaiting();

  // ---- The user's commands (side_panel_commands.cc) ----
  void OnDoubleClick();
  void OnRightClick();
  void RunCommand(HTREEITEM item, NodeKind kind, UINT command);
  BOOL OnBeginLabelEdit(HTREEITEM item);
  BOOL OnEndLabelEdit(NMTVDISPINFOA& edit);
  // The end of the label edit that names a new folder; `text` is null when the edit
  // was cancelled.
  BOOL FinishNewFolder(const char* text);
  void NewFolder(HTREEITEM item);
  void NewItem(HTREEITEM item);
  void EditItem(HTREEITEM item);
  void Delete(HTREEITEM item);
  void NavigateToSite(const TreeNode& node);
  void EditNotes(HTREEITEM folder, const std::string& notes_key);
  void DeleteNotes(HTREEITEM item);
  // Selects `item` and scrolls it into view.
  void Select(HTREEITEM item);
  // The window that owns the commands' dialogs: the active one, else the tree.
  HWND DialogOwner() const;

  // The folder being named by a label edit (New Folder).
  struct PendingFolder {
    bool active = false;
    NodeKind kind = NodeKind::kPersonalFolder;
    HTREEITEM item = nullptr;    // the temporary "New Folder" item, without a node
    HTREEITEM parent = nullptr;  // the folder (or branch) it goes in
    std::string parent_key_path;
  };

  LoginState& login_;
  HINSTANCE module_;
  bool registered_ = false;
  BandSiteRefs site_;
  HWND tree_ = nullptr;
  WNDPROC tree_proc_ = nullptr;  // the tree view's own procedure, behind ours
  HWND toolbar_ = nullptr;
  HIMAGELIST images_ = nullptr;
  NodeTable nodes_;
  bool display_values_ = false;
  bool suppress_refresh_ = false;
  // The timer that came due during a label edit and runs when the edit ends; none
  // when nothing waits.
  static constexpr UINT_PTR kNothingWaits = ~UINT_PTR{0};
  UINT_PTR waiting_ = kNothingWaits;
  int commands_running_ = 0;
  PendingFolder pending_folder_;
  // Destroyed in this order: the popup, then the session (which disconnects).
  DatabaseSession session_;
  NoteTip note_tip_;
};
