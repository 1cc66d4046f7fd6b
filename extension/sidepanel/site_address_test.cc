/*
 * Runs SiteAddress over a table of labels, each with the address it must give or null where it
 * must give none.
 */
#include "extension/sidepanel/site_address.h"

#include <gtest/gtest.h>

namespace {

// Labels with a colon are refused at different checks: "file:" has an empty port,
// "shop.example:80:80" leaves "80:80" as the port, and ":80" has a good port but an empty host.
TEST(SiteAddressTest, OnlyAHostBecomesAnHttpAddress) {
  const struct {
    const char* label;
    const char* address;  // null: never navigated to
  } cases[] = {
      {"shop.example", "http://shop.example/"},
      {"www.orvane.example", "http://www.orvane.example/"},
      {"localhost", "http://localhost/"},
      {"127.0.0.1", "http://127.0.0.1/"},
      {"127.0.0.1:8080", "http://127.0.0.1:8080/"},
      {"my-bank.example", "http://my-bank.example/"},
      {"", nullptr},
      {"javascript:alert(1)", nullptr},
      {"javascript:", nullptr},
      {"file:///etc/passwd", nullptr},
      {"file:", nullptr},
      {"http://shop.example", nullptr},
      {"shop.example/order.html", nullptr},
      {"ann@shop.example", nullptr},
      {"shop example", nullptr},
      {"shop..example", nullptr},
      {".shop.example", nullptr},
      {"-shop.example", nullptr},
      {"shop-.example", nullptr},
      {"shop.example:", nullptr},
      {"shop.example:123456", nullptr},
      {"shop.example:80:80", nullptr},
      {":80", nullptr},
      {"caf\xC3\xA9.example", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> address = SiteAddress(c.label);
    if (c.address == nullptr) {
      EXPECT_FALSE(address) << c.label << " gave " << address.value_or("");
    } else {
      // The fallback text makes a wrongly refused label fail as a mismatch that names it, where
      // value() would throw.
      EXPECT_EQ(address.value_or("nothing"), c.address) << c.label;
    }
  }
}

}  // namespace
