// The page engine of this browser: pages fetched over HTTP through the window's internet
// session (page_loader.h), parsed by gumbo into the document model, and served through the
// document objects of platform/web/html. Images are fetched with the page so that the
// cache holds them and the page shows them (page_images.h, page_painter.h); frame elements reach their browsers through the document's frame hook.
// Everything runs on the window's thread (see page_engine.h).
#pragma once

#include <memory>

#include "platform/web/browser/page_engine.h"
#include "platform/web/browser/page_loader.h"

class GumboPageEngine final : public PageEngine {
 public:
  GumboPageEngine() = default;
  GumboPageEngine(const GumboPageEngine&) = delete;
  GumboPageEngine& operator=(const GumboPageEngine&) = delete;

  // A text/plain answer shows as preformatted text; any other as markup.
  std::unique_ptr<EnginePage> Navigate(const std::string& url, NavigationProgress& progress) override;

 private:
  PageLoader loader_;
};
