#include <gtest/gtest.h>

#include <string>

#include "platform/inet/wininet.h"

namespace {


// Every component asked for, each into a buffer of 1024 bytes as the callers use.
struct Cracked {
  char scheme[1024], host[1024], user[1024], password[1024], path[1024], extra[1024];
  URL_COMPONENTSA parts{};

  explicit Cracked(bool want_extra = true) {
    parts.dwStructSize = sizeof parts;
    parts.lpszScheme = scheme;
    parts.dwSchemeLength = sizeof scheme;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUserName = user;
    parts.dwUserNameLength = sizeof user;
    parts.lpszPassword = password;
    parts.dwPasswordLength = sizeof password;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = want_extra ? sizeof extra : 0;
  }
};

struct CrackCase {
  const char* url;
  INTERNET_SCHEME scheme_number;
  const char* scheme;
  const char* host;
  INTERNET_PORT port;
  const char* user;
  const char* password;
  const char* path;
  const char* extra;
};

TEST(CrackUrlTest, SplitsEveryComponent) {
  const CrackCase cases[] = {
      {"http://example.com/", INTERNET_SCHEME_HTTP, "http", "example.com", 80, "", "", "/", ""},
      {"http://example.com", INTERNET_SCHEME_HTTP, "http", "example.com", 80, "", "", "/", ""},
      {"https://secure.example.com/a/b.html", INTERNET_SCHEME_HTTPS, "https",
       "secure.example.com", 443, "", "", "/a/b.html", ""},
      {"http://example.com:8080/x", INTERNET_SCHEME_HTTP, "http", "example.com", 8080, "", "",
       "/x", ""},
      {"https://example.com:80/x", INTERNET_SCHEME_HTTPS, "https", "example.com", 80, "", "",
       "/x", ""},
      {"ftp://files.example.com/pub/f.zip", INTERNET_SCHEME_FTP, "ftp", "files.example.com", 21,
       "", "", "/pub/f.zip", ""},
      {"http://ann:secret@example.com/members/", INTERNET_SCHEME_HTTP, "http", "example.com", 80,
       "ann", "secret", "/members/", ""},
      {"http://ann@example.com/", INTERNET_SCHEME_HTTP, "http", "example.com", 80, "ann", "", "/",
       ""},
      {"http://example.com/members/login.php?next=%2Fhome&x=1", INTERNET_SCHEME_HTTP, "http",
       "example.com", 80, "", "", "/members/login.php", "?next=%2Fhome&x=1"},
      {"http://example.com/page#part", INTERNET_SCHEME_HTTP, "http", "example.com", 80, "", "",
       "/page", "#part"},
      {"http://example.com/p?q=1#frag", INTERNET_SCHEME_HTTP, "http", "example.com", 80, "", "",
       "/p", "?q=1#frag"},
      {"http://example.com/a/../b/./c", INTERNET_SCHEME_HTTP, "http", "example.com", 80, "", "",
       "/a/../b/./c", ""},
      {"gopher://old.example.com/1", INTERNET_SCHEME_GOPHER, "gopher", "old.example.com", 70, "",
       "", "/1", ""},
      {"foo://host.example.com/thing", INTERNET_SCHEME_UNKNOWN, "foo", "host.example.com", 0, "",
       "", "/thing", ""},
  };
  for (const CrackCase& c : cases) {
    SCOPED_TRACE(c.url);
    Cracked cracked;
    ASSERT_TRUE(InternetCrackUrlA(c.url, 0, 0, &cracked.parts)) << GetLastError();
    EXPECT_EQ(cracked.parts.nScheme, c.scheme_number);
    EXPECT_STREQ(cracked.scheme, c.scheme);
    EXPECT_EQ(cracked.parts.dwSchemeLength, std::string(c.scheme).size());
    EXPECT_STREQ(cracked.host, c.host);
    EXPECT_EQ(cracked.parts.dwHostNameLength, std::string(c.host).size());
    EXPECT_EQ(cracked.parts.nPort, c.port);
    EXPECT_STREQ(cracked.user, c.user);
    EXPECT_STREQ(cracked.password, c.password);
    EXPECT_STREQ(cracked.path, c.path);
    EXPECT_EQ(cracked.parts.dwUrlPathLength, std::string(c.path).size());
    EXPECT_STREQ(cracked.extra, c.extra);
  }
}

TEST(CrackUrlTest, PathKeepsTheQueryWhenExtraInfoIsNotAskedFor) {
  Cracked cracked(false);
  ASSERT_TRUE(InternetCrackUrlA("http://example.com/a.php?b=c#d", 0, 0, &cracked.parts));
  EXPECT_STREQ(cracked.path, "/a.php?b=c#d");
  EXPECT_STREQ(cracked.host, "example.com");
}

TEST(CrackUrlTest, LengthLimitsTheUrl) {
  const std::string url = "http://example.com/short/and/long";
  Cracked cracked;
  ASSERT_TRUE(InternetCrackUrlA(url.c_str(), 24, 0, &cracked.parts));
  EXPECT_STREQ(cracked.path, "/short");
}

TEST(CrackUrlTest, ComponentLongerThanItsBufferFails) {
  // 1023 bytes fit a 1024-byte buffer with the terminator; one more does not.
  for (size_t length : {1023u, 1024u, 2000u}) {
    SCOPED_TRACE(length);
    const std::string path = "/" + std::string(length - 1, 'p');
    const std::string url = "http://example.com" + path;
    Cracked cracked;
    BOOL ok = InternetCrackUrlA(url.c_str(), 0, 0, &cracked.parts);
    if (length < 1024) {
      ASSERT_TRUE(ok);
      EXPECT_EQ(std::string(cracked.path), path);
      continue;
    }
    ASSERT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(cracked.parts.dwUrlPathLength, length + 1);
    EXPECT_STREQ(cracked.host, "example.com");  // the components that fit are filled
  }
}

TEST(CrackUrlTest, ComponentsLeftOutAreNotTouched) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  char host[1024];
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  ASSERT_TRUE(InternetCrackUrlA("http://u:p@example.com:81/x?y", 0, 0, &parts));
  EXPECT_STREQ(host, "example.com");
  EXPECT_EQ(parts.nPort, 81);
  EXPECT_EQ(parts.lpszUrlPath, nullptr);
  EXPECT_EQ(parts.dwUrlPathLength, 0u);
}

TEST(CrackUrlTest, RejectsWhatIsNoUrlOrNoCall) {
  struct BadCase {
    const char* url;
    DWORD struct_size;
    DWORD error;
  };
  const BadCase cases[] = {
      {"www.example.com/page", sizeof(URL_COMPONENTSA), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"", sizeof(URL_COMPONENTSA), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
      {"http://", sizeof(URL_COMPONENTSA), ERROR_INTERNET_INVALID_URL},
      {"http://example.com/", sizeof(URL_COMPONENTSA) - 4, ERROR_INVALID_PARAMETER},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.url);
    Cracked cracked;
    cracked.parts.dwStructSize = c.struct_size;
    EXPECT_FALSE(InternetCrackUrlA(c.url, 0, 0, &cracked.parts));
    EXPECT_EQ(GetLastError(), c.error);
  }
  Cracked pointer_mode;
  pointer_mode.parts.lpszHostName = nullptr;
  EXPECT_FALSE(InternetCrackUrlA("http://example.com/", 0, 0, &pointer_mode.parts));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
