/*
 * Carries out one document action at a time for a browser window. A command reads its settings
 * from the registry, settles the folder if it is a save, then branches: page text is collected
 * document by document through the frames, page HTML comes from the top document alone, and a
 * selection comes from its text range. Text goes to an atomic file or the clipboard, while an HTML
 * save is written by the browser's own document object. The folder member is set before any save
 * path is built from it, and the file pointer handed down the recursion is what joins all frames
 * into one file.
 */
#include "extension/pagetools/document_saver.h"

#include <algorithm>
#include <cstring>

#include "extension/core/maker_site.h"
#include "extension/forms/form_fields.h"
#include "extension/pagetools/choose_folder.h"
#include "extension/pagetools/file_name_from_title.h"
#include "extension/settings/registry_key.h"
#include "extension/settings/settings_table.h"
#include "platform/base/path.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/web/html/html_interfaces.h"
#include "platform/win/dialogs/dialog.h"
#include "platform/win/dialogs/message_box.h"
#include "platform/win/shell/clipboard.h"
#include "platform/win/shell/global_memory.h"
#include "platform/win/shell/shell_folders.h"

const std::string kDocumentFooter = std::string("\n\n-- Orvane's Tavisko : ") + kMakerHomePage + "\n\n";

namespace {

constexpr char kSaveFolderTitle[] = "Browse For Content Save Location";
constexpr char kFrameSeparator[] =
    "\n------------------------------ HTML Frame Seperation ------------------------------\n";
constexpr char kNoSelection[] = "No text selection found.";

// A missing value, or one of another kind, reads as 0. So a flag compared with 1 counts as off,
// and an unreadable default action becomes code 0, the save as text.
DWORD ReadNumber(const RegistryKey& key, std::string_view name) {
  RegistryValue value{std::string(name)};
  return key.Read(value) && value.kind() == RegistryValue::Kind::Number ? value.number() : 0;
}

std::string ReadText(const RegistryKey& key, std::string_view name) {
  RegistryValue value{std::string(name)};
  return key.Read(value) && value.kind() == RegistryValue::Kind::Text ? value.text() : std::string();
}

void WriteText(RegistryKey& key, std::string_view name, const std::string& text) {
  RegistryValue value{std::string(name)};
  value.SetText(text);
  key.Write(value);
}

std::string Text(const BStr& text) { return Utf16ToUtf8(text.View()); }

// The document of the window's browser, or of a frame element's browser.
ComPtr<IHTMLDocument2> DocumentOf(IDispatch* browser_or_frame) {
  // A frame element is asked for the same browser interface as the window's browser, so one helper
  // serves both the top document and the frames. Anything that lacks the interface or has no
  // document gives an empty pointer.
  ComPtr<IWebBrowser2> browser = ComPtr<IDispatch>(browser_or_frame).As<IWebBrowser2>();
  ComPtr<IDispatch> document;
  if (!browser || FAILED(browser->get_Document(document.Receive())) || !document) return {};
  return document.As<IHTMLDocument2>();
}

// Characters of UTF-8 text: the bytes that start a code point.
size_t CharacterCount(std::string_view text) {
  // Continuation bytes have the form 10xxxxxx, and masking with 0xC0 leaves 0x80 for exactly
  // those. For example "é" is the bytes C3 A9: C3 is counted, A9 is not, giving 1.
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// One pass from left to right: replaced text goes to a separate string and is not searched again.
// `from` must not be empty, since the search would then match at the same place forever.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t start = 0;
  for (size_t at; (at = text.find(from, start)) != std::string::npos; start = at + from.size()) {
    out.append(text, start, at - start);
    out += to;
  }
  out.append(text, start);
  text = std::move(out);
}

void ShowNoSelection(HWND owner) {
  MessageBoxA(owner, kNoSelection, "Tavisko!", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

}  // namespace

std::string DefaultDocumentFolder() {
  char desktop[MAX_PATH] = "";
  if (!SHGetSpecialFolderPathA(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE)) return "";
  // The path is derived from the first-run table's own entry, so it stays the same folder the
  // first run uses if that entry changes.
  for (const FirstRunSetting& setting : kFirstRunSettings) {
    if (setting.name != kDocSavePath) continue;
    std::string folder = FirstRunValue(setting, JoinPath(desktop, "Tavisko")).text();
    return FolderExists(folder) ? folder : "";
  }
  return "";
}

bool PutTextOnClipboard(HWND owner, const std::string& text) {
  // The clipboard needs a movable block, and CF_TEXT a terminating null. The extra zeroed byte
  // supplies it: "abc" takes 4 bytes, of which 3 are copied.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (block == nullptr) return false;
  std::memcpy(GlobalLock(block), text.data(), text.size());
  GlobalUnlock(block);
  if (!OpenClipboard(owner)) {
    // The block still belongs to this function here. Once SetClipboardData has accepted it, the
    // system owns it and it must not be freed.
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  return true;
}

void DocumentSaver::RunDocumentDefault() {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return;
  const DWORD code = ReadNumber(key, kDocDefaultOption);
  key.Close();
  RunDocumentCommand(code);
}

void DocumentSaver::RunDocumentCommand(WPARAM code) {
  RegistryKey key;
  if (!key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) return;
  folder_ = ReadText(key, kDocSavePath);
  const bool prompt = ReadNumber(key, kDocPromptPathFlag) == 1;
  const bool formatting = ReadNumber(key, kDocEnableFormatting) == 1;
  // Any number may be cast, as the enum has a fixed underlying type; one outside the six codes
  // matches no case below.
  const auto action = static_cast<DocumentCode>(code);
  const bool saves = action == DocumentCode::kSavePageAsText || action == DocumentCode::kSavePageAsHtml;
  if (saves && prompt) {
    // Cancelling the chooser ends the whole command, with the stored folder unchanged.
    if (!ChooseFolder(owner_, folder_, kSaveFolderTitle)) return;
    WriteText(key, kDocSavePath, folder_);
  }
  key.Close();
  if (saves && !EnsureSaveFolder()) return;

  std::string text;
  // Left empty on purpose: an empty pointer tells CollectPageText that no file has been opened
  // yet.
  std::unique_ptr<AtomicFileWriter> file;
  switch (action) {
    case DocumentCode::kSavePageAsText:
      CollectPageText(nullptr, TextMode::kSave, text, file);
      break;
    case DocumentCode::kSavePageAsHtml:
      PageHtml(TextMode::kSave, text);
      break;
    case DocumentCode::kCopyPageAsText:
      // The clipboard is replaced even when nothing could be collected.
      CollectPageText(nullptr, TextMode::kCopy, text, file);
      PutTextOnClipboard(owner_, text);
      break;
    case DocumentCode::kCopyPageAsHtml:
      PageHtml(TextMode::kCopy, text);
      PutTextOnClipboard(owner_, text);
      break;
    case DocumentCode::kCopySelectionAsText:
      CopySelection(false, formatting);
      break;
    case DocumentCode::kCopySelectionAsHtml:
      CopySelection(true, formatting);
      break;
  }
}

// An empty DocSavePath would put the page at the root of the file system: the folder
// the first run made is used instead, or the user is asked for one, which is kept.
bool DocumentSaver::EnsureSaveFolder() {
  if (!folder_.empty()) return true;
  folder_ = DefaultDocumentFolder();
  if (!folder_.empty()) return true;
  if (!ChooseFolder(owner_, folder_, kSaveFolderTitle)) return false;
  RegistryKey key;
  // Only a folder the user picked is stored; the default is worked out again next time. If the key
  // cannot be opened, the choice still serves this save.
  if (key.Open(kSettingsKeyPath, RegistryKey::Mode::ReadWrite, true)) WriteText(key, kDocSavePath, folder_);
  return true;
}

// Calls itself for each frame element, passing the same `text` and `file`, so nested documents
// append after their parent.
bool DocumentSaver::CollectPageText(IDispatch* frame, TextMode mode, std::string& text,
                                    std::unique_ptr<AtomicFileWriter>& file) {
  ComPtr<IHTMLDocument2> document = DocumentOf(frame != nullptr ? frame : browser_);
  if (!document) return false;
  ComPtr<IHTMLElement> body;
  if (FAILED(document->get_body(body.Receive())) || !body) return false;

  BStr url, title, inner_text;
  document->get_URL(url.Receive());
  document->get_title(title.Receive());
  body->get_innerText(inner_text.Receive());
  const std::string page_title = Text(title);
  std::string page_text = Text(inner_text);
  // The page's lines end as the browser renders them, in CR LF; a saved file ends every
  // line as this system's text files do.
  if (mode == TextMode::kSave) ReplaceAll(page_text, "\r\n", "\n");
  // Added before the length is taken, so the count includes the footer. With line ends already
  // shortened, "ab\r\ncd" counts as 5 plus the footer's characters.
  page_text += kDocumentFooter;

  if (mode == TextMode::kSave) {
    // Only the first document gets here with no file, so the name comes from the top page's title
    // and the overwrite question is asked once.
    if (!file) {
      const std::string path = JoinPath(folder_, FileNameFromTitle(page_title) + ".txt");
      if (FileExists(path)) {
        const std::string question = "The file '" + path + "' already exists, overwrite?";
        if (MessageBoxA(owner_, question.c_str(), "File Exists", MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
      }
      file = std::make_unique<AtomicFileWriter>(path);
      if (file->Open() != ERROR_SUCCESS) return false;
    }
    std::string block = frame != nullptr ? kFrameSeparator : "";
    block += page_title + "\n";
    block += "Link:  " + Text(url) + "\n";
    block += "Length:  " + std::to_string(CharacterCount(page_text)) + " Characters\n\n";
    file->Write(block.data(), block.size());
    file->Write(page_text.data(), page_text.size());
  } else {
    text += page_text;
  }

  ComPtr<IHTMLElementCollection> all;
  LONG length = 0;
  if (SUCCEEDED(document->get_all(all.Receive())) && all && SUCCEEDED(all->get_length(&length))) {
    for (LONG i = 0; i < length; ++i) {
      ComPtr<IDispatch> item = CollectionItem(all.Get(), i);
      // The result is ignored: a frame without a document or body is left out and the remaining
      // ones are still collected.
      if (item && (item.As<IHTMLFrameElement>() || item.As<IHTMLIFrameElement>()))
        CollectPageText(item.Get(), mode, text, file);
    }
  }
  // The top-level call ends the file once every frame is in it.
  if (frame == nullptr && mode == TextMode::kSave) return file->Commit() == ERROR_SUCCESS;
  return true;
}

void DocumentSaver::PageHtml(TextMode mode, std::string& text) {
  ComPtr<IHTMLDocument2> document = DocumentOf(browser_);
  if (!document) return;
  if (mode == TextMode::kSave) {
    ComPtr<IPersistFile> persist = document.As<IPersistFile>();
    if (!persist) return;
    BStr title;
    document->get_title(title.Receive());
    const std::u16string path = Utf8ToUtf16(JoinPath(folder_, FileNameFromTitle(Text(title)) + ".html"));
    // FALSE makes this a copy: the document does not take the new path as its current file.
    persist->Save(path.c_str(), FALSE);
    return;
  }
  ComPtr<IHTMLElement> body;
  BStr html;
  // On failure `text` keeps what the caller passed in, so a copy command then puts its empty
  // string on the clipboard.
  if (FAILED(document->get_body(body.Receive())) || !body || FAILED(body->get_innerHTML(html.Receive()))) return;
  text = Text(html);
}

void DocumentSaver::CopySelection(bool html, bool formatting) {
  ComPtr<IHTMLDocument2> document = DocumentOf(browser_);
  if (!document) return;
  ComPtr<IHTMLSelectionObject> selection;
  if (FAILED(document->get_selection(selection.Receive())) || !selection) return ShowNoSelection(owner_);
  ComPtr<IDispatch> range_object;
  ComPtr<IHTMLTxtRange> range;
  if (SUCCEEDED(selection->createRange(range_object.Receive())) && range_object)
    range = range_object.As<IHTMLTxtRange>();
  if (!range) return ShowNoSelection(owner_);
  BStr selected_text;
  if (html) {
    range->get_htmlText(selected_text.Receive());
  } else {
    range->get_text(selected_text.Receive());
  }
  std::string selected = Text(selected_text);
  // Covers an empty selection as well as a range that yielded no text.
  if (selected.empty()) return ShowNoSelection(owner_);

  BStr title, url;
  document->get_title(title.Receive());
  document->get_URL(url.Receive());
  // Double breaks must go first. "a\r\n\r\nb" becomes "a\n\nb" here and has no CR LF left for the
  // next step, which turns "a\r\nb" into the same "a\n\nb". In the other order the double break
  // would grow to four line feeds.
  ReplaceAll(selected, "\r\n\r\n", "\n\n");
  ReplaceAll(selected, "\r\n", "\n\n");
  // Added after the replacements, so the header and footer keep their own line breaks.
  if (formatting) selected = Text(title) + "\nLink: " + Text(url) + "\n\n" + selected + kDocumentFooter;
  PutTextOnClipboard(owner_, selected);
}
