// Parsing a large page into the document model and walking it (all elements, body
// text, body markup, forms) against gumbo's parse alone on the same page.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <string>

#include "bench/goals.h"
#include "platform/web/dom/document.h"

namespace {

// About 5 MB of an ordinary page: nested sections of paragraphs with links, images,
// tables and forms.
const std::string& GeneratedPage() {
  static const std::string page = [] {
    std::string html = "<!DOCTYPE html><html><head><title>Bench</title></head><body>";
    for (int i = 0; html.size() < 5 * 1024 * 1024; ++i) {
      std::string n = std::to_string(i);
      html += "<div class=section><h2>Section " + n + "</h2><p>Some <b>bold</b> text &amp; a <a href=\"page" + n +
              ".html\">link</a> with <img src=\"img/" + n + ".jpg\" alt=\"pic\"> an image.</p>"
              "<table><tr><td>cell</td><td>" + n + "</td></tr></table>"
              "<form name=f" + n + "><input name=q value=\"v\"><input type=checkbox name=c checked>"
              "<select name=s><option>a<option selected>b</select></form></div>\n";
    }
    return html + "</body></html>";
  }();
  return page;
}

void BM_GumboParse(benchmark::State& state) {
  const std::string& page = GeneratedPage();
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, page.data(), page.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_GumboParse)->Unit(benchmark::kMillisecond);

void BM_WebDomParseAndWalk(benchmark::State& state) {
  const std::string& page = GeneratedPage();
  for (auto _ : state) {
    auto document = Document::Parse(page, "http://example.com/index.html");
    size_t total = document->All().size();
    total += document->Body()->InnerText().size();
    total += document->Body()->InnerHTML().size();
    for (Node* form : document->Forms()) total += form->Elements().size();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_WebDomParseAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

TAVISKO_GOAL("web_dom_parse_walk_vs_gumbo", "BM_WebDomParseAndWalk", "BM_GumboParse", 1.5);
