// The expectations of scripts. The windows change on their own threads (a page that is
// still loading, a timer that fires after `advance`), so each is checked again for a
// moment before it counts as failed.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/win/shell/shell_open.h"
#include "tools/tkbrowser/browser_session.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/commands.h"
#include "tools/tkbrowser/frame_controls.h"
#include "tools/tkbrowser/page_actions.h"
#include "tools/tkbrowser/page_view.h"
#include "tools/tkbrowser/window_thread_call.h"
#include "tools/common/words.h"

namespace expectations {
namespace {

// A failing expectation costs the script at least these two seconds, while one that holds returns
// at its first successful check. With 20 ms between checks, that allows at most about a hundred
// tries, fewer when a check is itself slow.
constexpr std::chrono::milliseconds kSettleTime(2000);
constexpr std::chrono::milliseconds kRecheckEvery(20);

// `failure` gives the message when the expectation does not hold, nullopt when it does.
// Throws the last message once kSettleTime has passed.
std::string Expect(const std::function<std::optional<std::string>()>& failure) {
  // The steady clock keeps a change of the system time from shortening or stretching the wait.
  auto deadline = std::chrono::steady_clock::now() + kSettleTime;
  for (;;) {
    std::optional<std::string> message;
    try {
      // Only CommandError is turned into a message and retried; an exception of another type
      // leaves Expect at once.
      message = failure();
    } catch (const CommandError& error) {  // e.g. the form is not on the page yet
      message = error.what();
    }
    if (!message) return "ok\n";
    // The time is tested after the check, so there is at least one check, and one that succeeds
    // counts even if it ended past the deadline.
    if (std::chrono::steady_clock::now() >= deadline) throw CommandError(*message);
    std::this_thread::sleep_for(kRecheckEvery);
  }
}

// The comparison is exact, including case, spaces and line ends. `what` has to read well between
// "expected" and the value, which is why callers pass phrases such as "the title" or "the
// clipboard to hold".
std::optional<std::string> Differs(const std::string& what, const std::string& expected, const std::string& actual) {
  if (actual == expected) return std::nullopt;
  return "expected " + what + " " + QuoteValue(expected) + " but it is " + QuoteValue(actual);
}

// Binary mode keeps line ends as they are in the file. A file that cannot be opened gives nullopt,
// while an empty one gives an empty string, and callers rely on that difference.
std::optional<std::string> FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::string Text(BrowserSession& session, const Args& args) {
  // The window is rendered anew at each check, and args[0] may stand anywhere in the result. The
  // failure message carries the last rendering.
  return Expect([&]() -> std::optional<std::string> {
    std::string shown = session.Render();
    if (shown.find(args[0]) != std::string::npos) return std::nullopt;
    return "expected the window to show " + QuoteValue(args[0]) + " but it does not:\n" + shown;
  });
}

std::string Clipboard(BrowserSession& session, const Args& args) {
  return Expect([&]() -> std::optional<std::string> {
    std::optional<std::string> text = session.automation().ClipboardText();
    if (!text) return "expected the clipboard to hold " + QuoteValue(args[0]) + " but it holds no text";
    return Differs("the clipboard to hold", args[0], *text);
  });
}

std::string Opened(BrowserSession&, const Args& args) {
  return Expect([&]() -> std::optional<std::string> {
    std::vector<std::string> opened = RecordedShellOpens();
    // One entry must equal the address in full, but its position does not matter, so an earlier
    // opening satisfies this too.
    if (std::find(opened.begin(), opened.end(), args[0]) != opened.end()) return std::nullopt;
    std::string list;
    for (const std::string& address : opened) list += "\n  " + address;
    return "expected the shell to have been asked to open " + QuoteValue(args[0]) + " but it was asked for " +
           (opened.empty() ? std::string("nothing") : list);
  });
}

std::string TreeItem(BrowserSession& session, const Args& args) {
  return Expect([&]() -> std::optional<std::string> {
    const Automation& automation = session.automation();
    // The tree and the item are looked up again at each check, so no handle is kept from one try
    // to the next.
    HWND tree = ExplorerTree(automation, session.windows().frame());
    HTREEITEM item = automation.FindTreeItem(tree, SplitPath(args[0]));
    if (item == nullptr)
      return "expected the tree to have " + QuoteValue(args[0]) + " but it does not:\n" + RenderWindow(tree);
    if (args.size() < 2) return std::nullopt;
    const int image = static_cast<int>(ParseNumber(args[1], "IMAGE"));
    // FindTreeItem gives only a handle, so the image comes from the entry with the same handle in
    // the list of states.
    for (const TreeItemState& state : automation.TreeItems(tree)) {
      if (state.item == item)
        return Differs("the image of " + QuoteValue(args[0]) + " to be", std::to_string(image),
                       std::to_string(state.image));
    }
    // Reached when the item was found by path but is absent from the list read afterwards;
    // returning a message makes Expect look again.
    return "expected the tree to have " + QuoteValue(args[0]) + " but it went meanwhile";
  });
}

std::string NoTreeItem(BrowserSession& session, const Args& args) {
  return Expect([&]() -> std::optional<std::string> {
    const Automation& automation = session.automation();
    HWND tree = ExplorerTree(automation, session.windows().frame());
    // One check without the item is enough, so an item that appears later goes unnoticed.
    if (automation.FindTreeItem(tree, SplitPath(args[0])) == nullptr) return std::nullopt;
    return "expected the tree to have no " + QuoteValue(args[0]) + " but it has:\n" + RenderWindow(tree);
  });
}

std::string Title(BrowserSession& session, const Args& args) {
  // Frame and browser are fetched once, so all checks look at the window that was current when the
  // command began.
  HWND frame = session.windows().frame();
  IWebBrowser2* browser = session.windows().browser();
  return Expect(
      [&] { return Differs("the title", args[0], OnWindowThread(frame, [&] { return PageTitle(browser); })); });
}

std::string Url(BrowserSession& session, const Args& args) {
  IWebBrowser2* browser = session.windows().browser();
  return Expect([&]() -> std::optional<std::string> {
    BStr url;
    if (FAILED(browser->get_LocationURL(url.Receive())))
      return "expected the address " + args[0] + " but the window has closed";
    return Differs("the address", args[0], Utf16ToUtf8(url.View()));
  });
}

std::string Field(BrowserSession& session, const Args& args) {
  HWND frame = session.windows().frame();
  IWebBrowser2* browser = session.windows().browser();
  return Expect([&] {
    std::string value = OnWindowThread(frame, [&] { return ReadField(browser, args[0], args[1]); });
    return Differs("field \"" + args[1] + "\" of form \"" + args[0] + "\" to be", args[2], value);
  });
}

std::string Windows(BrowserSession& session, const Args& args) {
  // Parsed before the wait, since the argument cannot change between checks.
  const size_t expected = static_cast<size_t>(ParseNumber(args[0], "COUNT"));
  return Expect([&]() -> std::optional<std::string> {
    // Count and List are separate calls, so a window that opens or closes between them can make
    // the list disagree with the number.
    const size_t open = session.windows().Count();
    if (open == expected) return std::nullopt;
    return "expected " + std::to_string(expected) + " windows open but there are " + std::to_string(open) + ":\n" +
           session.windows().List();
  });
}

std::string File(BrowserSession&, const Args& args) {
  return Expect([&]() -> std::optional<std::string> {
    std::optional<std::string> text = FileText(args[0]);
    if (!text) return "expected the file " + QuoteValue(args[0]) + " but there is none";
    // The whole content must match, so a file caught half written is simply read again.
    return Differs("the file " + QuoteValue(args[0]) + " to hold", args[1], *text);
  });
}

// Checked at once: a script waits for something that comes after the save first.
std::string NoFile(BrowserSession&, const Args& args) {
  if (FileText(args[0])) throw CommandError("expected no file " + QuoteValue(args[0]) + " but there is one");
  return "ok\n";
}

std::string ShowFile(BrowserSession&, const Args& args) {
  std::string shown;
  // Expect serves only for its wait here and its "ok" is dropped; the text leaves through `shown`.
  // The wait ends once the file can be opened, whatever it holds by then.
  Expect([&]() -> std::optional<std::string> {
    std::optional<std::string> text = FileText(args[0]);
    if (!text) return "there is no file " + QuoteValue(args[0]);
    shown = *text;
    return std::nullopt;
  });
  if (args.size() > 1) {
    size_t end = 0;
    // `end` moves past one line per round. For "a\nb\nc" and 2 lines it goes 0, 2, 4, leaving
    // "a\nb\n"; 0 lines leave nothing, and a number beyond the last line keeps everything.
    for (auto lines = static_cast<size_t>(ParseNumber(args[1], "LINES")); lines > 0 && end < shown.size(); --lines) {
      const size_t line_end = shown.find('\n', end);
      end = line_end == std::string::npos ? shown.size() : line_end + 1;
    }
    shown.resize(end);
  }
  // Ends the last line so that later output starts on its own; an empty text stays empty.
  if (!shown.empty() && shown.back() != '\n') shown += '\n';
  return shown;
}

std::string NoDialog(BrowserSession&, const Args&) {
  return Expect([]() -> std::optional<std::string> {
    std::vector<std::string> open = OpenModalWindows();
    // Passes at the first moment with no modal window open, so a dialog still on its way is not
    // waited for.
    if (open.empty()) return std::nullopt;
    return "expected no dialog but \"" + open.front() + "\" is open";
  });
}

}  // namespace expectations
