#include "extension/forms/form_key.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(MakeFormKeyTest, HostTrimmedPathAndTrimmedName) {
  const std::string long_query = "?q=" + std::string(3000, 'x');
  const struct {
    std::string url;
    std::string form;
    std::optional<std::string> key;
  } cases[] = {
      {"http://example.invalid/members/login.php", "login", "example.invalid/members/login.php/login"},
      {"http://example.invalid/members/login.php?next=/home&x=1", "login", "example.invalid/members/login.php/login"},
      {"http://example.invalid/members/login.php#top", "login", "example.invalid/members/login.php/login"},
      {"http://example.invalid/members/login.php" + long_query, "login", "example.invalid/members/login.php/login"},
      {"http://example.invalid/", "", "example.invalid/unnamedform"},
      {"http://example.invalid", "", "example.invalid/unnamedform"},
      {"http://example.invalid/", "~account.", "example.invalid/account"},
      // Every character of "\/ ,.~" goes from both ends of the path and of the name.
      {"http://example.invalid/,.~a/b.c~/", "\\ ,.~my form.~/", "example.invalid/a/b.c/my form"},
      {"http://example.invalid/.~/", "name", "example.invalid/name"},
      // Inside, "/" and the trimmed characters stay.
      {"http://example.invalid/shop/", "address/city", "example.invalid/shop/address/city"},
      {"http://example.invalid/shop", "/../../Userdata", "example.invalid/shop/Userdata"},
      {"http://example.invalid/a//b", "x..y", "example.invalid/a//b/x..y"},
      // A name that trims to nothing leaves the separator after the path.
      {"http://example.invalid/a", "~.", "example.invalid/a/"},
      {"http://example.invalid/", "/", "example.invalid/"},
      // Scheme, user, password and port are not part of the key.
      {"https://ann:pw@example.invalid:8443/a", "f", "example.invalid/a/f"},
      {"http://127.0.0.1:8080/login.html", "login", "127.0.0.1/login.html/login"},
      // No host, or no address that splits.
      {"file:///home/ann/page.html", "login", std::nullopt},
      {"about:blank", "", std::nullopt},
      {"", "login", std::nullopt},
      {"not an address", "login", std::nullopt},
      {"http://example.invalid/" + std::string(1100, 'p'), "login", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.substr(0, 80) + " | " + c.form);
    EXPECT_EQ(MakeFormKey(c.url, c.form), c.key);
  }
}

}  // namespace
