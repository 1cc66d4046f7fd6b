/*
 * Runs https requests through the WinINet calls against a local TLS test server and checks when
 * the server's certificate is accepted. Most tests build a TestTlsTransport, serve a page through
 * it, write or leave out the trust file in the test home, and then open the page by address or by
 * secure flag. The outcome is read from both ends: handle, error and body at the client,
 * connections and requests at the server, and then the cache. The last test needs no server and
 * looks only at how https addresses are split.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/inet/inet_cache.h"
#include "platform/inet/test_tls_transport.h"
#include "platform/inet/wininet.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"

namespace {

// The two ways callers ask for https: an https address, and a request opened through a
// connection with INTERNET_FLAG_SECURE.
enum class Way { kAddress, kSecureFlag };

// An opened request, or null with the error; closing `outer` closes it too.
struct Opened {
  HINTERNET request = nullptr;
  HINTERNET outer = nullptr;
  DWORD error = ERROR_SUCCESS;
};

// By address, one handle is both request and outer. By flag, outer is the connection, and request
// is filled in only after HttpSendRequestA succeeds, so a refused certificate looks the same to
// the caller either way: a null request and an error. A request whose send failed stays open below
// outer, so the caller still has to close outer.
Opened Open(HINTERNET session, const TestHttpServer& server, const std::string& target, Way way) {
  Opened opened;
  if (way == Way::kAddress) {
    opened.request = InternetOpenUrlA(session, server.Url(target).c_str(), nullptr, 0, 0, 0);
    opened.outer = opened.request;
  } else {
    // The connection carries no secure flag itself; INTERNET_FLAG_SECURE on the request below is
    // what asks for TLS on this port.
    opened.outer = InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(server.port()),
                                    nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(opened.outer, "GET", target.c_str(), nullptr, nullptr,
                                         nullptr, INTERNET_FLAG_SECURE, 0);
    EXPECT_NE(request, nullptr);
    if (HttpSendRequestA(request, nullptr, 0, nullptr, 0)) opened.request = request;
  }
  // Read straight after the failing call, before another API call can replace the thread's last
  // error.
  if (opened.request == nullptr) opened.error = GetLastError();
  return opened;
}

// Reads until a successful call delivers zero bytes, which is how InternetReadFile marks the end;
// `read` starts at 1 only to enter the loop. A body of 20000 bytes needs at least five reads with
// data, since four full buffers hold 16384. After a failure the part read so far is returned and
// the test goes on, marked as failed.
std::string ReadAll(HINTERNET request) {
  std::string all;
  char buffer[4096];
  for (DWORD read = 1; read != 0;) {
    if (!InternetReadFile(request, buffer, sizeof buffer, &read)) {
      ADD_FAILURE() << "read failed: " << GetLastError();
      break;
    }
    all.append(buffer, read);
  }
  return all;
}

DWORD Status(HINTERNET request) {
  DWORD status = 0;
  DWORD size = sizeof status;
  // HTTP_QUERY_FLAG_NUMBER asks for a DWORD instead of text, so the buffer is the number itself.
  EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                             &size, nullptr));
  return status;
}

TestResponse Page(std::string body) {
  TestResponse response;
  response.body = std::move(body);
  return response;
}

// The home is made before the session is opened, and the destructor closes the session before
// home_ goes away, so members must keep this order.
class HttpsTest : public testing::Test {
 protected:
  ~HttpsTest() override { InternetCloseHandle(session_); }

  // Where the user puts the certificates they trust, with that file mode.
  void Trust(const std::string& pem, mode_t mode = 0600) {
    const std::string path = home_.path() + "/trusted-certificates.pem";
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, pem.data(), pem.size()), static_cast<ssize_t>(pem.size()));
    // The umask trims the mode given to open, but not the one given to fchmod. With umask 022,
    // asking open for 0620 would give 0600, and the cases about files that others may change would
    // be lost.
    ASSERT_EQ(::fchmod(fd, mode), 0);
    ::close(fd);
  }

  TestHome home_;
  HINTERNET session_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
};

TEST_F(HttpsTest, CertificateTheUserDoesNotTrustIsRefused) {
  const TestTlsTransport stranger;  // a certificate of some other server
  struct Case {
    const char* name;
    const char* server_names;  // the server certificate's names
    enum { kNothing, kServer, kStranger } trusted;
    mode_t mode;
  };
  // In the two "may change" cases the file holds the right certificate, and only the write bit for
  // group (0620) or others (0602) makes it void. In the last case file and mode are good, but the
  // certificate's name does not match 127.0.0.1.
  const Case cases[] = {
      {"no trust file", "IP:127.0.0.1", Case::kNothing, 0600},
      {"another certificate trusted", "IP:127.0.0.1", Case::kStranger, 0600},
      {"trust file others may change", "IP:127.0.0.1", Case::kServer, 0620},
      {"trust file anyone may change", "IP:127.0.0.1", Case::kServer, 0602},
      {"trusted but for another name", "DNS:elsewhere.example", Case::kServer, 0600},
  };
  for (const Case& c : cases) {
    for (Way way : {Way::kAddress, Way::kSecureFlag}) {
      SCOPED_TRACE(testing::Message() << c.name << (way == Way::kAddress ? ", by address" : ", by flag"));
      auto tls = std::make_shared<TestTlsTransport>(c.server_names);
      TestHttpServer server(tls);
      server.Serve("/secret", Page("not for strangers"));
      if (c.trusted != Case::kNothing) {
        Trust(c.trusted == Case::kServer ? tls->certificate_pem() : stranger.certificate_pem(), c.mode);
      }
      Opened opened = Open(session_, server, "/secret", way);
      EXPECT_EQ(opened.request, nullptr);
      EXPECT_EQ(opened.error, ERROR_INTERNET_INVALID_CA);
      // By address a refusal leaves outer null, so only the connection of the flag way is left to
      // close.
      if (way == Way::kSecureFlag) {
        EXPECT_TRUE(InternetCloseHandle(opened.outer));
      }
      server.Stop();
      EXPECT_GE(server.connections(), 1);        // a handshake was tried...
      EXPECT_TRUE(server.requests().empty());    // ...and no request went over it
      // An answer stored here would be handed out later without any certificate check.
      EXPECT_FALSE(CacheLookup(server.Url("/secret")));
      ::unlink((home_.path() + "/trusted-certificates.pem").c_str());
    }
  }
}

// 0644 lets others read the trust file but not change it, so it counts just as 0600 does.
TEST_F(HttpsTest, CertificateTheUserTrustsIsAnswered) {
  const std::string body(20000, 'x');
  for (mode_t mode : {mode_t{0600}, mode_t{0644}}) {
    for (Way way : {Way::kAddress, Way::kSecureFlag}) {
      SCOPED_TRACE(testing::Message() << std::oct << mode << (way == Way::kAddress ? " by address" : " by flag"));
      auto tls = std::make_shared<TestTlsTransport>();
      TestHttpServer server(tls);
      server.Serve("/page?q=1", Page(body));
      Trust(tls->certificate_pem(), mode);
      Opened opened = Open(session_, server, "/page?q=1", way);
      ASSERT_NE(opened.request, nullptr) << opened.error;
      EXPECT_EQ(Status(opened.request), 200u);
      EXPECT_EQ(ReadAll(opened.request), body);
      EXPECT_TRUE(InternetCloseHandle(opened.outer));
      ASSERT_EQ(server.requests().size(), 1u);
      EXPECT_EQ(server.requests()[0].target, "/page?q=1");
      // The key includes the query, so the lookup has to use the same full address.
      std::optional<CachedResponse> cached = CacheLookup(server.Url("/page?q=1"));
      ASSERT_TRUE(cached);
      EXPECT_EQ(cached->body, body);
    }
  }
}

// One session makes both attempts, and it was opened before the trust file existed. Trust read
// only at InternetOpenA, or a refusal remembered by the session, would make the second attempt
// fail.
TEST_F(HttpsTest, TrustAddedLaterCountsAtTheNextConnection) {
  auto tls = std::make_shared<TestTlsTransport>();
  TestHttpServer server(tls);
  server.Serve("/", Page("hello"));
  Opened refused = Open(session_, server, "/", Way::kAddress);
  EXPECT_EQ(refused.request, nullptr);
  EXPECT_EQ(refused.error, ERROR_INTERNET_INVALID_CA);

  Trust(tls->certificate_pem());
  Opened opened = Open(session_, server, "/", Way::kAddress);
  ASSERT_NE(opened.request, nullptr) << opened.error;
  EXPECT_EQ(ReadAll(opened.request), "hello");
  EXPECT_TRUE(InternetCloseHandle(opened.request));
}

TEST_F(HttpsTest, SecureAddressesCrackWithTheirPort) {
  struct Case {
    const char* url;
    INTERNET_PORT port;
  };
  // Without a port in the address the scheme supplies it; a written port such as 8443 wins, and
  // the scheme's case does not matter.
  const Case cases[] = {
      {"https://secure.example.com/login", INTERNET_DEFAULT_HTTPS_PORT},
      {"https://secure.example.com:8443/login", 8443},
      {"HTTPS://secure.example.com/", INTERNET_DEFAULT_HTTPS_PORT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    char host[256];
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof parts;
    // A buffer with its length asks for a copy of that part. The other text parts stay null with
    // length zero and are not returned.
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    ASSERT_TRUE(InternetCrackUrlA(c.url, 0, 0, &parts)) << GetLastError();
    EXPECT_EQ(parts.nScheme, INTERNET_SCHEME_HTTPS);
    EXPECT_EQ(parts.nPort, c.port);
    EXPECT_STREQ(host, "secure.example.com");
  }
}

}  // namespace
