// The form manager in a real browser window, on pages served over loopback, with the
// real TKDBSvr. Every call of the manager runs on the window's thread, as the browser
// helper object makes them; the toolbar is a real window on the test's thread whose
// queue receives what the manager posts; what was stored is read back through a
// connection of the test's own.
#include "extension/forms/form_manager.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/server/db_proxies.h"
#include "extension/core/toolbar_messages.h"
#include "extension/dbclient/registered_server_test.h"
#include "extension/dbclient/remembered_login.h"
#include "extension/forms/form_walk.h"
#include "extension/settings/settings_table.h"
#include "platform/com/class_factory.h"
#include "platform/com/safearray.h"
#include "platform/rpc/local_server.h"
#include "platform/web/browser/browser_test_support.h"
#include "platform/web/html/html_interfaces.h"
#include "testing/server_processes.h"
#include "testing/test_http_server.h"
#include "tools/tksite/site_server.h"

namespace {

using StateList = std::vector<WPARAM>;

constexpr char kPassword[] = "secret";
constexpr char kProfile[] = "Webforms/127.0.0.1/forms.html/profile";

std::string SiteFolder() {
  const char* testdata = std::getenv("TAVISKO_TESTDATA");
  return (std::filesystem::path(testdata ? testdata : "testdata") / "site").string();
}

void KillServers() { KillServerChildren(TKDBSVR_PATH); }

VARIANT Int(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}

class FormManagerTest : public RegisteredServerTest {
 protected:
  void SetUp() override {
    RegisteredServerTest::SetUp();
    db_path_ = home_.path() + "/forms.tkdb";
    CreateDatabase();
    // Each test starts with no server running: what starts one is seen.
    KillServers();

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "FormManagerTestToolbar";
    RegisterClassExA(&wc);  // once per process; later calls fail harmlessly
    toolbar_ = CreateWindowExA(0, "FormManagerTestToolbar", "toolbar", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(toolbar_, nullptr);

    ASSERT_EQ(OpenBrowserWindow("", &window_), S_OK);
    OnWindow([&] {
      manager_ = std::make_unique<FormManager>(login_, [this] { return LoginDialog(); });
      manager_->SetToolbarWindow(toolbar_);
    });
  }

  void TearDown() override {
    OnWindow([&] { manager_.reset(); });
    if (window_.browser) window_.browser->Quit();
    window_.browser.Reset();
    if (window_.thread) {
      EXPECT_EQ(WaitForSingleObject(window_.thread, 10000), WAIT_OBJECT_0);
      CloseHandle(window_.thread);
    }
    if (reader_) {
      reader_.Reset();
      reader_manager_->FreeDatabase(reader_cookie_, 0);
      reader_manager_.Reset();
    }
    DestroyWindow(toolbar_);
    RegisteredServerTest::TearDown();
  }

  // The test's database, holding personal data and, for forms.html, values under the
  // names of its fields that are no fields (a hidden input, a file input, buttons, a
  // text area), so that filling them would show.
  void CreateDatabase() {
    CreateDatabaseInServer(db_path_, kPassword, [](IDBConnection* db) {
      const BStr key = BStr::FromUtf8(kPassword);
      ASSERT_EQ(db->CreateKey(key.Get(), BStr(u"Userdata/Bank").Get(), BStr(u"1234").Get()), S_OK);
      for (const char* name : {"token", "avatar", "save", "preview", "clear", "go", "bio"}) {
        const std::string path = std::string(kProfile) + "/" + name;
        ASSERT_EQ(db->CreateKey(key.Get(), BStr::FromUtf8(path).Get(), BStr(u"seeded").Get()), S_OK);
      }
    });
  }

  void OnWindow(const std::function<void()>& work) { ASSERT_TRUE(RunOnWindowThread(window_.frame, work)); }

  // What a login does when the user gives the right password: the login is remembered,
  // the process logged in and every observer told. Runs on the window's thread.
  void LogIn() {
    SaveRememberedLogin(db_path_, kPassword);
    login_.SetLoggedIn(true);
    login_.Broadcast();
  }
  // The login dialog the manager may run: the user logs in or cancels.
  bool LoginDialog() {
    ++dialogs_;
    if (!user_logs_in_) return false;
    LogIn();
    return true;
  }

  // Loads `url` as the browser helper object follows it: the forms are forgotten when
  // the navigation starts, recorded when the top-level document has completed, and the
  // form state reported. Leaves the toolbar's queue holding what the load posted.
  void Load(const std::string& url) {
    OnWindow([&] { manager_->ForgetForms(); });
    Posted();
    auto log = MakeComObject<EventLog>();
    Advise(window_.browser.Get(), log.Get());
    Variant address(url);
    ASSERT_EQ(window_.browser->Navigate2(address.Pointer(), nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(log->WaitFor(DISPID_DOCUMENTCOMPLETE, url, window_.browser.Get()));
    OnWindow([&] {
      WalkForms(window_.browser.Get(), FormWalkMode::kRecord, *manager_);
      manager_->ReportFormState();
    });
  }
  bool Save() {
    bool saved = false;
    OnWindow([&] {
      WalkForms(window_.browser.Get(), FormWalkMode::kUpdate, *manager_);
      saved = manager_->SaveForms();
    });
    return saved;
  }
  void Fill() {
    OnWindow([&] { WalkForms(window_.browser.Get(), FormWalkMode::kFill, *manager_); });
  }

  // TOOLBAR_FORM_STATE as the toolbar received it since the last look.
  StateList Posted() {
    std::vector<WPARAM> states;
    MSG msg;
    while (PeekMessageA(&msg, toolbar_, TOOLBAR_FORM_STATE, TOOLBAR_FORM_STATE, PM_REMOVE)) states.push_back(msg.wParam);
    return states;
  }

  // The recorded forms as "key: name=value, ..." lines.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    OnWindow([&] {
      for (const FormRecord& record : manager_->forms()) {
        std::string line = record.key() + ":";
        for (size_t i = 0; i < record.size(); ++i) line += " " + record.pair(i).name + "=" + record.pair(i).value;
        lines.push_back(line);
      }
    });
    return lines;
  }

  // ---- The page, as the user sees and changes it (window thread only) ----

  // The page's document, or with `frame` >= 0 the document of its frame-th frame or
  // inline frame element.
  ComPtr<IHTMLDocument2> Document(int frame) {
    ComPtr<IDispatch> object;
    window_.browser->get_Document(object.Receive());
    ComPtr<IHTMLDocument2> document = object.As<IHTMLDocument2>();
    if (frame < 0 || !document) return document;
    ComPtr<IHTMLElementCollection> all;
    document->get_all(all.Receive());
    LONG length = 0;
    all->get_length(&length);
    for (LONG i = 0; i < length; ++i) {
      ComPtr<IDispatch> item;
      all->item(Int(i), Int(0), item.Receive());
      if (!item.As<IHTMLFrameElement>() && !item.As<IHTMLIFrameElement>()) continue;
      if (frame-- > 0) continue;
      ComPtr<IWebBrowser2> browser = item.As<IWebBrowser2>();
      ComPtr<IDispatch> inner;
      if (browser) browser->get_Document(inner.Receive());
      return inner.As<IHTMLDocument2>();
    }
    return nullptr;
  }
  // The `nth` element named `name` (or, with `name` empty, the element at position
  // `nth`) of the form at `form` in the document.
  ComPtr<IDispatch> Element(int form, const std::string& name, int nth = 0, int frame = -1) {
    ComPtr<IHTMLDocument2> document = Document(frame);
    if (!document) return nullptr;
    ComPtr<IHTMLElementCollection> forms;
    document->get_forms(forms.Receive());
    ComPtr<IDispatch> form_object;
    forms->item(Int(form), Int(0), form_object.Receive());
    ComPtr<IHTMLFormElement> form_element = form_object.As<IHTMLFormElement>();
    if (!form_element) return nullptr;
    ComPtr<IDispatch> element;
    if (name.empty()) {
      form_element->item(Int(nth), Int(0), element.Receive());
    } else {
      form_element->item(Variant(name).Get(), Int(nth), element.Receive());
    }
    return element;
  }
  // The value an input or text area shows (any kind of input).
  std::string ValueOf(int form, const std::string& name, int nth = 0, int frame = -1) {
    std::string text = "<missing>";
    OnWindow([&] {
      ComPtr<IDispatch> element = Element(form, name, nth, frame);
      BStr value;
      if (ComPtr<IHTMLInputElement> input = element.As<IHTMLInputElement>()) {
        if (SUCCEEDED(input->get_value(value.Receive()))) text = Utf16ToUtf8(value.View());
      } else if (ComPtr<IHTMLTextAreaElement> area = element.As<IHTMLTextAreaElement>()) {
        if (SUCCEEDED(area->get_value(value.Receive()))) text = Utf16ToUtf8(value.View());
      }
    });
    return text;
  }
  void Type(int form, const std::string& name, const std::string& text, int nth = 0, int frame = -1) {
    OnWindow([&] {
      ComPtr<IDispatch> element = Element(form, name, nth, frame);
      const BStr value = BStr::FromUtf8(text);
      if (ComPtr<IHTMLInputElement> input = element.As<IHTMLInputElement>()) {
        ASSERT_EQ(input->put_value(value.Get()), S_OK);
      } else {
        ComPtr<IHTMLTextAreaElement> area = element.As<IHTMLTextAreaElement>();
        ASSERT_TRUE(area);
        ASSERT_EQ(area->put_value(value.Get()), S_OK);
      }
    });
  }
  bool Checked(int form, const std::string& name, int nth = 0, int frame = -1) {
    VARIANT_BOOL status = VARIANT_FALSE;
    OnWindow([&] {
      ComPtr<IHTMLInputElement> input = Element(form, name, nth, frame).As<IHTMLInputElement>();
      ASSERT_TRUE(input);
      input->get_status(&status);
    });
    return status != VARIANT_FALSE;
  }
  void Check(int form, const std::string& name, bool on, int nth = 0, int frame = -1) {
    OnWindow([&] {
      ComPtr<IHTMLInputElement> input = Element(form, name, nth, frame).As<IHTMLInputElement>();
      ASSERT_TRUE(input);
      ASSERT_EQ(input->put_status(on ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    });
  }
  // The options of a select, as the user sees them: "S", "[M]" for a selected one.
  std::vector<std::string> Options(int form, const std::string& select) {
    std::vector<std::string> options;
    OnWindow([&] {
      ComPtr<IHTMLSelectElement> element = Element(form, select).As<IHTMLSelectElement>();
      ASSERT_TRUE(element);
      LONG length = 0;
      element->get_length(&length);
      for (LONG i = 0; i < length; ++i) {
        ComPtr<IDispatch> item;
        element->item(Int(i), Int(0), item.Receive());
        ComPtr<IHTMLOptionElement> option = item.As<IHTMLOptionElement>();
        BStr text;
        VARIANT_BOOL selected = VARIANT_FALSE;
        option->get_text(text.Receive());
        option->get_selected(&selected);
        const std::string name = Utf16ToUtf8(text.View());
        options.push_back(selected ? "[" + name + "]" : name);
      }
    });
    return options;
  }
  void Choose(int form, const std::string& select, LONG index, bool on) {
    OnWindow([&] {
      ComPtr<IHTMLSelectElement> element = Element(form, select).As<IHTMLSelectElement>();
      ASSERT_TRUE(element);
      ComPtr<IDispatch> item;
      element->item(Int(index), Int(0), item.Receive());
      ComPtr<IHTMLOptionElement> option = item.As<IHTMLOptionElement>();
      ASSERT_TRUE(option);
      ASSERT_EQ(option->put_selected(on ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
    });
  }

  // ---- The database, through a connection of the test's thread ----

  IDBConnection* Reader() {
    if (!reader_) {
      EXPECT_EQ(CoCreateInstance(CLSID_DBObjMgr, nullptr, CLSCTX_LOCAL_SERVER, IidOf<IDBObjMgr>(),
                                 reader_manager_.ReceiveVoid()),
                S_OK);
      uint32_t error_info = 0;
      EXPECT_EQ(reader_manager_->ConnectToDatabase(BStr::FromUtf8(db_path_).Get(), BStr::FromUtf8(kPassword).Get(),
                                                   &error_info, &reader_cookie_, reader_.Receive()),
                S_OK);
    }
    return reader_.Get();
  }
  // The value stored at `path` ("<absent>" for a key without one), or "<missing>".
  std::string Stored(const std::string& path) {
    BStr value;
    HRESULT hr = Reader()->LookupKey(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8(path).Get(), value.Receive());
    if (FAILED(hr)) return "<missing>";
    return value.IsNull() ? "<absent>" : Utf16ToUtf8(value.View());
  }
  // The names of the keys right below `path`.
  std::vector<std::string> Children(const std::string& path) {
    Variant list;
    std::vector<std::string> names;
    if (FAILED(Reader()->ListKeyValues(BStr::FromUtf8(kPassword).Get(), BStr::FromUtf8(path).Get(), list.Receive())))
      return {"<missing>"};
    LONG upper = -1;
    SafeArrayGetUBound(list->parray, 1, &upper);
    for (LONG i = 0; i <= upper; ++i) {
      const LONG at[2] = {i, 0};
      BStr name;
      SafeArrayGetElement(list->parray, at, name.Receive());
      names.push_back(Utf16ToUtf8(name.View()));
    }
    return names;
  }

  std::string db_path_;
  LoginState login_;
  SiteServer site_{SiteFolder()};
  TestHttpServer pages_;
  HWND toolbar_ = nullptr;
  BrowserWindow window_;
  std::unique_ptr<FormManager> manager_;
  int dialogs_ = 0;
  bool user_logs_in_ = true;
  ComPtr<IDBObjMgr> reader_manager_;
  ComPtr<IDBConnection> reader_;
  uint32_t reader_cookie_ = 0;
};

// Which elements are fields, with what names and values; hidden, file and button inputs
// and text areas are none. Unnamed forms and fields are recorded too.
TEST_F(FormManagerTest, RecordsTheFieldsOfEveryKind) {
  Load(site_.Url("/forms.html"));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{
                            "127.0.0.1/forms.html/profile: fullname=Ada Lovelace secret=hunter2 "
                            "email=ada@example.invalid query= phone=+44 20 7946 0000 homepage=http://example.invalid/ "
                            "age=36 address/city=London =nameless nickname=Ada newsletter=-1 terms=0 "
                            "plan=0 plan=-1 plan=0 contact=-1 contact=0 size[S]=0 size[M]=-1 size[L]=0 "
                            "colors[Red]=-1 colors[Green]=0 colors[Blue]=-1",
                            "127.0.0.1/forms.html/unnamedform: q=engines exact=0",
                        }));
  EXPECT_EQ(dialogs_, 0);
  EXPECT_TRUE(ServerChildren(TKDBSVR_PATH).empty()) << "auto-login is off: the database is not contacted";
  EXPECT_EQ(Posted(), (StateList{0, 2}));

  OnWindow([&] { manager_->ForgetForms(); });
  EXPECT_TRUE(Recorded().empty());
  EXPECT_EQ(Posted(), StateList{0});
}

// Forms of the page's frames and inline frames come with the top-level walk, each keyed
// with its own document's address; the frameset itself has none.
TEST_F(FormManagerTest, RecordsTheFormsOfFramesWithTheirOwnAddresses) {
  const struct {
    const char* page;
    std::vector<std::string> recorded;
  } cases[] = {
      {"/frames.html",
       {"127.0.0.1/frame-nav.html/quicksearch: q=frames",
        "127.0.0.1/frame-main.html/feedback: email=reader@example.invalid reply=-1"}},
      {"/iframe.html",
       {"127.0.0.1/iframe.html/outer: note=outside",
        "127.0.0.1/iframe-inner.html/newsletter: email=inner@example.invalid frequency=0 frequency=-1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Load(site_.Url(c.page));
    EXPECT_EQ(Recorded(), c.recorded);
  }
}

// Logged in, a page whose forms were never saved reports 0 then 2; a save stores the
// values and reports 0, 2, 1; the next load of the page knows there is data.
TEST_F(FormManagerTest, SavesTheRecordedFormsAndReportsTheToolbarStates) {
  OnWindow([&] { LogIn(); });
  Load(site_.Url("/login.html"));
  EXPECT_EQ(Posted(), (StateList{0, 2}));

  Type(0, "username", "ann");
  Type(0, "password", "pw1");
  Check(0, "remember", true);
  ASSERT_TRUE(Save());
  EXPECT_EQ(Posted(), (StateList{0, 2, 1}));
  const std::string form = "Webforms/127.0.0.1/login.html/login";
  EXPECT_EQ(Stored(form), "<absent>") << "the form's key has no value of its own";
  EXPECT_EQ(Stored(form + "/username"), "ann");
  EXPECT_EQ(Stored(form + "/password"), "pw1");
  EXPECT_EQ(Stored(form + "/remember"), "-1");
  EXPECT_EQ(Stored(form + "/signin"), "<missing>") << "a submit button is no field";
  EXPECT_EQ(Children(form), (std::vector<std::string>{"username", "password", "remember"}));

  Load(site_.Url("/login.html?next=/home"));
  EXPECT_EQ(Posted(), (StateList{0, 2, 1})) << "the query is not part of the key";
  EXPECT_EQ(ValueOf(0, "username"), "") << "loading fills nothing";

  OnWindow([&] { LogOut(login_); });
  EXPECT_EQ(Posted(), StateList{3});
  OnWindow([&] { EXPECT_EQ(manager_->session().connection(), nullptr); });
  EXPECT_FALSE(Save()) << "logged out, with auto-login off";
  EXPECT_EQ(Posted(), StateList{});
}

// Another process's logout erases the password that this process's sessions read:
// the next save finds it gone, stores nothing, says so, and logs this process out; the
// form state tells the toolbar there is nothing to fill.
TEST_F(FormManagerTest, ASaveAfterAnotherProcessLoggedOutStoresNothingAndLogsOut) {
  OnWindow([&] { LogIn(); });
  Load(site_.Url("/login.html"));
  EXPECT_EQ(Posted(), (StateList{0, 2}));
  Type(0, "username", "ann");
  ForgetRememberedPassword();  // as the other process's logout does
  EXPECT_FALSE(Save());
  EXPECT_EQ(Posted(), StateList{3}) << "the logout, and no state 1";
  EXPECT_FALSE(login_.IsLoggedIn());
  OnWindow([&] { EXPECT_EQ(manager_->session().connection(), nullptr); });
  EXPECT_EQ(Stored("Webforms/127.0.0.1/login.html/login/username"), "<missing>");
}

// What a save stores and what a fill puts back, for every kind of field, on a page
// whose values were changed in between; what is no field is neither stored nor filled
// although the database holds values under those names.
TEST_F(FormManagerTest, FillsEveryKindOfFieldWithWhatWasSaved) {
  OnWindow([&] { LogIn(); });
  Load(site_.Url("/forms.html"));
  Check(0, "plan", true, 2);      // team
  Choose(0, "size", 2, true);     // L
  Type(0, "query", "");           // left empty: not stored
  Type(0, "token", "changed-by-page");
  ASSERT_TRUE(Save());

  const std::string profile = kProfile;
  const struct {
    std::string field;
    std::string stored;
  } stored[] = {
      {"fullname", "Ada Lovelace"}, {"secret", "hunter2"}, {"address/city", "London"}, {"query", "<missing>"},
      {"newsletter", "-1"},         {"terms", "0"},        {"plan", "-1"},           {"contact", "0"},
      {"size[S]", "0"},             {"size[M]", "0"},      {"size[L]", "-1"},        {"colors[Green]", "0"},
      {"token", "seeded"},          {"avatar", "seeded"},  {"bio", "seeded"},
  };
  for (const auto& s : stored) EXPECT_EQ(Stored(profile + "/" + s.field), s.stored) << s.field;
  EXPECT_EQ(Stored("Webforms/127.0.0.1/forms.html/unnamedform/q"), "engines");
  EXPECT_EQ(Stored(profile + "/address"), "<absent>") << "a name with \"/\" is stored one level deeper";

  // The user changes everything.
  Type(0, "fullname", "Charles");
  Type(0, "address/city", "Paris");
  Type(0, "query", "typed");
  Check(0, "newsletter", false);
  Check(0, "terms", true);
  Check(0, "plan", true, 0);      // basic
  Check(0, "contact", true, 1);   // phone
  Choose(0, "size", 0, true);     // S
  Choose(0, "colors", 1, true);   // Green
  Choose(0, "colors", 0, false);  // not Red
  Type(0, "token", "page-token");
  Type(0, "bio", "page-bio");
  Type(0, "", "typed", 8);  // the text field without a name
  Type(1, "q", "other");
  ASSERT_EQ(ValueOf(0, "", 9), "Ada") << "position 8 is the field without a name";
  Fill();

  EXPECT_EQ(ValueOf(0, "fullname"), "Ada Lovelace");
  EXPECT_EQ(ValueOf(0, "address/city"), "London");
  EXPECT_EQ(ValueOf(0, "query"), "typed") << "a field without a stored value keeps what the page shows";
  EXPECT_TRUE(Checked(0, "newsletter"));
  EXPECT_FALSE(Checked(0, "terms"));
  // Every button of "plan" gets its stored -1, so the last of them ends up checked.
  EXPECT_FALSE(Checked(0, "plan", 0));
  EXPECT_FALSE(Checked(0, "plan", 1));
  EXPECT_TRUE(Checked(0, "plan", 2));
  EXPECT_EQ(Checked(0, "contact", 0), false);
  EXPECT_EQ(Checked(0, "contact", 1), false) << "both buttons of \"contact\" get its stored 0";
  EXPECT_EQ(Options(0, "size"), (std::vector<std::string>{"S", "M", "[L]"}));
  EXPECT_EQ(Options(0, "colors"), (std::vector<std::string>{"[Red]", "Green", "[Blue]"}));
  EXPECT_EQ(ValueOf(0, "token"), "page-token") << "a hidden input is not filled";
  EXPECT_EQ(ValueOf(0, "avatar"), "") << "a file input is not filled";
  EXPECT_EQ(ValueOf(0, "save"), "Save") << "a submit button is not filled";
  EXPECT_EQ(ValueOf(0, "bio"), "page-bio") << "a text area is not filled";
  EXPECT_EQ(ValueOf(1, "q"), "engines");
  // A field without a name has no key of its own: the form's own key is not taken for it.
  EXPECT_EQ(ValueOf(0, "", 8), "typed");
}

// Fields of one name in one form are stored under one key, the later field's value
// winning, and all of them are filled with it; forms of one name share one record.
TEST_F(FormManagerTest, FieldsAndFormsOfOneNameShareAKey) {
  OnWindow([&] { LogIn(); });
  Load(site_.Url("/same-names.html"));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{
                            "127.0.0.1/same-names.html/contact: phone=111 phone=222 email=contact@example.invalid",
                            "127.0.0.1/same-names.html/account: account=A-1001",
                        }));
  ASSERT_TRUE(Save());
  EXPECT_EQ(Stored("Webforms/127.0.0.1/same-names.html/contact/phone"), "222");
  EXPECT_EQ(Stored("Webforms/127.0.0.1/same-names.html/contact/email"), "contact@example.invalid");
  EXPECT_EQ(Stored("Webforms/127.0.0.1/same-names.html/account/account"), "A-1001");

  Type(0, "phone", "999", 0);
  Type(0, "phone", "888", 1);
  Fill();
  EXPECT_EQ(ValueOf(0, "phone", 0), "222");
  EXPECT_EQ(ValueOf(0, "phone", 1), "222");
}

// Empty values are not written: a field the user emptied keeps what was stored, and a
// fill brings it back.
TEST_F(FormManagerTest, AnEmptiedFieldKeepsItsStoredValue) {
  OnWindow([&] { LogIn(); });
  Load(site_.Url("/login.html"));
  Type(0, "username", "ann");
  ASSERT_TRUE(Save());
  Type(0, "username", "");
  ASSERT_TRUE(Save());
  EXPECT_EQ(Stored("Webforms/127.0.0.1/login.html/login/username"), "ann");
  Fill();
  EXPECT_EQ(ValueOf(0, "username"), "ann");
}

// A page chooses its form and field names. Whatever they hold (leading "/", "..",
// empty parts, the name of the other tree), what it saves stays below its form's key,
// and no name reaches the form's own key.
TEST_F(FormManagerTest, NamesFromThePageStayBelowTheFormsKey) {
  pages_.Serve("/escape.html", Page(Html("Names", R"(<form name="/../../Userdata">
      <input type="text" name="../../Userdata/Bank" value="stolen">
      <input type="text" name="/lead" value="L">
      <input type="text" name="a//b" value="AB">
      <input type="text" name="trail/" value="T">
      <input type="text" name="/" value="slash">
      <input type="text" name="" value="empty">
      </form>)")));
  OnWindow([&] { LogIn(); });
  Load(pages_.Url("/escape.html"));
  ASSERT_TRUE(Save());

  EXPECT_EQ(Stored("Userdata/Bank"), "1234");
  EXPECT_EQ(Children("Userdata"), std::vector<std::string>{"Bank"});
  EXPECT_EQ(Children("Webforms"), std::vector<std::string>{"127.0.0.1"});
  const std::string form = "Webforms/127.0.0.1/escape.html/Userdata";
  EXPECT_EQ(Stored(form), "<absent>") << "nothing was written onto the form's own key";
  EXPECT_EQ(Children(form), (std::vector<std::string>{"..", "", "a", "trail"}));
  EXPECT_EQ(Stored(form + "/../../Userdata/Bank"), "stolen");
  EXPECT_EQ(Stored(form + "//lead"), "L");
  EXPECT_EQ(Stored(form + "/a//b"), "AB");
  EXPECT_EQ(Stored(form + "/trail"), "T");

  for (int i = 0; i < 6; ++i) Type(0, "", "changed", i);
  Fill();
  std::vector<std::string> values;
  for (int i = 0; i < 6; ++i) values.push_back(ValueOf(0, "", i));
  EXPECT_EQ(values, (std::vector<std::string>{"stolen", "L", "AB", "T", "changed", "changed"}));
}

// With nobody logged in a fill may open the remembered database by itself
// (DBEnableAutoLogin) and, when prompting is allowed and the user has not declined,
// runs the login dialog once; a cancelled login fills nothing and is not asked again
// until the next logout.
TEST_F(FormManagerTest, FillWithNobodyLoggedInAsksForALoginOnce) {
  OnWindow([&] { LogIn(); });
  Load(site_.Url("/login.html"));
  Type(0, "username", "ann");
  ASSERT_TRUE(Save());
  OnWindow([&] { LogOut(login_); });
  RawSetNumber(kDBEnableAutoLogin, 1);

  const struct {
    const char* what;
    bool log_out_first;
    bool prompt_allowed;
    bool user_logs_in;
    int dialogs;
    bool filled;
    bool declined;
  } cases[] = {
      {"prompting not allowed", true, false, true, 0, false, false},
      {"the user cancels", true, true, false, 1, false, true},
      {"declined before", false, true, true, 0, false, true},
      {"the user logs in", true, true, true, 1, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.log_out_first) OnWindow([&] { LogOut(login_); });
    Type(0, "username", "typed");
    user_logs_in_ = c.user_logs_in;
    dialogs_ = 0;
    OnWindow([&] { manager_->SetPromptAllowed(c.prompt_allowed); });
    Fill();
    EXPECT_EQ(dialogs_, c.dialogs);
    EXPECT_EQ(ValueOf(0, "username"), c.filled ? "ann" : "typed");
    OnWindow([&] { EXPECT_EQ(manager_->declined(), c.declined); });
    EXPECT_EQ(login_.IsLoggedIn(), c.filled);
  }
}

}  // namespace
