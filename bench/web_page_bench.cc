// A page of many form fields in a browser window, with the extension loaded as a user
// has it, each against a baseline measured in the same run:
//  - a field command as tkbrowser runs it (type into the form's last field, then read it
//    back) on a page of 20,000 fields, against the same on a page of 20;
//  - loading a page of 20,000 fields (fetched over loopback HTTP, parsed, the
//    extension's form walk on DocumentComplete), against parsing it and walking its
//    fields with the document model alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <optional>
#include <string>

#include "bench/browser_site.h"
#include "bench/goals.h"
#include "platform/web/dom/document.h"
#include "tools/tkbrowser/command_error.h"
#include "tools/tkbrowser/page_actions.h"
#include "tools/tkbrowser/window_thread_call.h"

namespace {

constexpr char kTyped[] = "typed by the benchmark";

// One form "big" of `fields` fields named f0, f1, ...: in every ten, eight text
// fields, a check box and a select of three options; the last field is a text field.
std::string FieldsPage(int fields) {
  std::string html = "<!DOCTYPE html><html><head><title>Fields</title></head><body>"
                     "<form name=big action=/send method=post>";
  for (int i = 0; i < fields; ++i) {
    const std::string n = std::to_string(i);
    html += "<p><label>Field " + n + " ";
    if (i % 10 == 8 && i + 1 < fields) {
      html += "<input type=checkbox name=f" + n + (i % 20 == 8 ? " checked" : "") + ">";
    } else if (i % 10 == 9 && i + 1 < fields) {
      html += "<select name=f" + n + "><option>one<option selected>two<option>three</select>";
    } else {
      html += "<input name=f" + n + " value=\"value " + n + "\">";
    }
    html += "</label></p>\n";
  }
  return html + "<input type=submit value=Send></form></body></html>";
}

std::string PagePath(int fields) { return "/fields" + std::to_string(fields) + ".html"; }

// The site with both pages served, the first time it is asked for.
BrowserSite& FieldsSite() {
  static BrowserSite& site = [] () -> BrowserSite& {
    BrowserSite& site = BrowserSite::Get();
    for (int fields : {20, 20000}) site.Serve(PagePath(fields), FieldsPage(fields));
    return site;
  }();
  return site;
}

// tkbrowser's `type big fN-1 TEXT` then `expect-field big fN-1 TEXT`, on the window's
// thread as tkbrowser runs them; timed there, without the call to the thread.
void BM_TypeAndReadField(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  if (!FieldsSite().ok()) return state.SkipWithError("the extension could not be registered");
  SiteWindow window;
  if (!window.Load(PagePath(fields))) return state.SkipWithError("the page did not load");
  IWebBrowser2* browser = window.windows().browser();
  const std::string field = "f" + std::to_string(fields - 1);
  for (auto _ : state) {
    std::chrono::duration<double> took{};
    std::string read;
    try {
      OnWindowThread(window.windows().frame(), [&] {
        auto start = std::chrono::steady_clock::now();
        TypeIntoField(browser, "big", field, kTyped);
        read = ReadField(browser, "big", field);
        took = std::chrono::steady_clock::now() - start;
      });
    } catch (const CommandError& error) {
      state.SkipWithError(error.what());
      break;
    }
    if (read != kTyped) {
      state.SkipWithError("the field did not keep what was typed");
      break;
    }
    state.SetIterationTime(took.count());
  }
}
BENCHMARK(BM_TypeAndReadField)->Arg(20)->Arg(20000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// What a user waits for: from the navigation until the page has loaded, the
// extension's form walk included.
void BM_LoadFieldsPageInBrowser(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  if (!FieldsSite().ok()) return state.SkipWithError("the extension could not be registered");
  SiteWindow window;
  for (auto _ : state) {
    if (!window.Load(PagePath(fields))) {
      state.SkipWithError("the page did not load");
      break;
    }
  }
}
// A load takes a fifth of a second: a second of them, so that one slow load does not decide.
BENCHMARK(BM_LoadFieldsPageInBrowser)->Arg(20000)->MinTime(1.0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The baseline: the same page parsed by the document model, and each field's name and
// state read as the form walk reads them.
void BM_ParseAndWalkFieldsPage(benchmark::State& state) {
  const std::string page = FieldsPage(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto document = Document::Parse(page, "http://127.0.0.1/fields.html");
    size_t total = 0;
    for (Node* form : document->Forms()) {
      for (Node* field : form->Elements()) {
        total += field->Name().size();
        if (field->IsTextInput()) {
          total += field->Value().size();
        } else if (field->IsOptionButton()) {
          total += field->Status();
        } else {
          for (Node* option : field->Options()) total += option->Text().size() + option->Selected();
        }
      }
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ParseAndWalkFieldsPage)->Arg(20000)->MinTime(1.0)->Unit(benchmark::kMillisecond);

}  // namespace

TAVISKO_GOAL("web_field_command_20000_vs_20_fields", "BM_TypeAndReadField/20000/manual_time",
             "BM_TypeAndReadField/20/manual_time", 2.0);
TAVISKO_GOAL("web_load_fields_page_vs_parse_and_walk", "BM_LoadFieldsPageInBrowser/20000/min_time:1.000/real_time",
             "BM_ParseAndWalkFieldsPage/20000/min_time:1.000", 2.0);
