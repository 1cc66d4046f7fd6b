// The site server on real sockets: what it answers, how it keeps connections, what it
// refuses, its request log and its held answers. Each test serves a small folder of its
// own, with a secret file beside it that no request may reach.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "testing/http_test_client.h"
#include "testing/test_home.h"
#include "tools/tksite/site_server.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr char kSecret[] = "the secret outside the folder";

void WriteFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// A request head without its end, exactly as long as the most the server reads of one
// head, so that nothing is left unread when the server closes the connection.
std::string EndlessHead() {
  std::string head = "GET /page.html HTTP/1.1\r\nX: ";
  head.resize(64 * 1024, 'a');
  return head;
}

class SiteServerTest : public ::testing::Test {
 protected:
  SiteServerTest() {
    WriteFile(root_ / "index.html", "<p>home</p>");
    WriteFile(root_ / "page.html", "<p>a page</p>");
    WriteFile(root_ / "sub" / "index.html", "<p>sub</p>");
    WriteFile(root_ / "sub" / "notes.txt", "notes");
    WriteFile(base_ / "outside" / "secret.txt", kSecret);
    fs::create_symlink(base_ / "outside" / "secret.txt", root_ / "escape");
    fs::create_directory_symlink(base_ / "outside", root_ / "escape-dir");
    fs::create_symlink("page.html", root_ / "inside-link");
    server_ = std::make_unique<SiteServer>(root_.string());
  }

  TestFolder test_folder_{"tksite-test"};
  const fs::path base_ = test_folder_.path();
  const fs::path root_ = base_ / "root";
  std::unique_ptr<SiteServer> server_;
};

TEST_F(SiteServerTest, GetSendsTheFileWithItsHeaders) {
  HttpTestClient client(server_->port());
  std::optional<HttpAnswer> answer = client.Request("GET", "/page.html");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, "<p>a page</p>");
  EXPECT_EQ(answer->Header("content-length"), "13");
  EXPECT_EQ(answer->Header("content-type"), "text/html; charset=utf-8");
  EXPECT_EQ(answer->Header("connection"), "keep-alive");
}

TEST_F(SiteServerTest, HeadSendsTheHeadOfGetAndNoBody) {
  HttpTestClient client(server_->port());
  for (const char* target : {"/sub/notes.txt", "/missing.html"}) {
    SCOPED_TRACE(target);
    std::optional<HttpAnswer> head = client.Request("HEAD", target);
    // A body sent after the head would be read here as the start of the next answer.
    std::optional<HttpAnswer> get = client.Request("GET", target);
    ASSERT_TRUE(head && get);
    EXPECT_EQ(head->status, get->status);
    EXPECT_EQ(head->headers, get->headers);
    EXPECT_EQ(head->Header("content-length"), std::to_string(get->body.size()));
  }
  EXPECT_TRUE(client.NothingArrived());
}

// Targets inside the folder, and what becomes of them.
TEST_F(SiteServerTest, AnswersByWhatTheTargetNames) {
  struct Case {
    const char* target;
    int status;
    const char* body_or_location;
  } cases[] = {
      {"/", 200, "<p>home</p>"},
      {"/sub/", 200, "<p>sub</p>"},
      {"/sub", 301, "/sub/"},
      {"/sub?x=1", 301, "/sub/?x=1"},
      {"/sub/notes.txt", 200, "notes"},
      {"/page.html?query=1", 200, "<p>a page</p>"},
      {"/page%2Ehtml", 200, "<p>a page</p>"},
      {"/./page.html", 200, "<p>a page</p>"},
      {"/inside-link", 200, "<p>a page</p>"},
      {"/missing.html", 404, "404 Not Found\n"},
      {"/page.html/", 404, "404 Not Found\n"},
      {"/sub/missing/", 404, "404 Not Found\n"},
  };
  HttpTestClient client(server_->port());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::optional<HttpAnswer> answer = client.Request("GET", c.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(c.status == 301 ? answer->Header("location") : answer->body, c.body_or_location);
  }
}

TEST_F(SiteServerTest, RefusesPathsThatLeaveTheFolder) {
  struct Case {
    const char* target;
    int status;
  } cases[] = {
      {"/..", 403},
      // Refused even where it would stay inside: no ".." is looked at.
      {"/sub/../page.html", 403},
      {"/../outside/secret.txt", 403},
      {"/sub/../../outside/secret.txt", 403},
      {"/%2e%2e/outside/secret.txt", 403},
      {"/%2E%2E/outside/secret.txt", 403},
      {"/sub/%2e%2e/%2e%2e/outside/secret.txt", 403},
      {"/..%2foutside%2fsecret.txt", 403},
      {"/.%2e/outside/secret.txt", 403},
      {"//etc/passwd", 403},
      {"/%2fetc/passwd", 403},
      {"/sub//notes.txt", 403},
      {"/escape", 403},
      {"/escape-dir/secret.txt", 403},
      {"etc/passwd", 400},
      {"http://127.0.0.1/../outside/secret.txt", 400},
      {"*", 400},
      {"/%2", 400},
      {"/%zz/page.html", 400},
      {"/page.html%00.txt", 400},
      // Decoded once only: this names a folder called "%2e%2e", which is not there.
      {"/%252e%252e/outside/secret.txt", 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    HttpTestClient client(server_->port());
    std::optional<HttpAnswer> answer = client.Request("GET", c.target);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->body.find(kSecret), std::string::npos);
  }
}

TEST_F(SiteServerTest, KeepsConnectionsAsTheRequestAsks) {
  struct Case {
    const char* version;
    const char* connection;  // the Connection header sent, if any
    bool stays_open;
  } cases[] = {
      {"HTTP/1.1", nullptr, true},
      {"HTTP/1.1", "keep-alive", true},
      {"HTTP/1.1", "close", false},
      {"HTTP/1.1", "Close", false},
      {"HTTP/1.0", nullptr, false},
      {"HTTP/1.0", "keep-alive", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + (c.connection ? c.connection : "-"));
    HttpTestClient client(server_->port());
    std::string request = std::string("GET /page.html ") + c.version + "\r\n";
    if (c.connection) request += std::string("Connection: ") + c.connection + "\r\n";
    ASSERT_TRUE(client.Send(request + "\r\n"));
    std::optional<HttpAnswer> answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "<p>a page</p>");
    EXPECT_EQ(answer->Header("connection"), c.stays_open ? "keep-alive" : "close");
    if (c.stays_open) {
      std::optional<HttpAnswer> second = client.Request("GET", "/sub/notes.txt");
      ASSERT_TRUE(second);
      EXPECT_EQ(second->body, "notes");
    } else {
      EXPECT_TRUE(client.ClosedByServer());
    }
  }
}

TEST_F(SiteServerTest, AnswersPipelinedRequestsInOrderOnOneConnection) {
  HttpTestClient client(server_->port());
  ASSERT_TRUE(client.Send(
      "GET /sub/notes.txt HTTP/1.1\r\nHost: x\r\n\r\n"
      "HEAD /page.html HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /missing HTTP/1.1\r\nHost: x\r\n\r\n"
      "GET /page.html HTTP/1.1\r\nHost: x\r\n\r\n"));
  std::optional<HttpAnswer> notes = client.Read();
  std::optional<HttpAnswer> head = client.Read(false);
  std::optional<HttpAnswer> missing = client.Read();
  std::optional<HttpAnswer> page = client.Read();
  ASSERT_TRUE(notes && head && missing && page);
  EXPECT_EQ(notes->body, "notes");
  EXPECT_EQ(head->Header("content-length"), "13");
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(page->body, "<p>a page</p>");
  EXPECT_EQ(server_->connections(), 1);
}

// What the server does not take is answered and the connection closed, since the
// rest of such a request cannot be told from the next one.
TEST_F(SiteServerTest, ClosesAfterRequestsItDoesNotTake) {
  struct Case {
    const char* name;
    std::string request;
    int status;
  } cases[] = {
      {"another method", "POST /page.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405},
      {"a body", "GET /page.html HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 400},
      {"a chunked body", "GET /page.html HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       400},
      {"no version", "GET /page.html\r\n\r\n", 400},
      {"a header without a colon", "GET /page.html HTTP/1.1\r\nHost x\r\n\r\n", 400},
      {"an endless head", EndlessHead(), 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpTestClient client(server_->port());
    ASSERT_TRUE(client.Send(c.request));
    std::optional<HttpAnswer> answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, c.status);
    EXPECT_EQ(answer->Header("connection"), "close");
    EXPECT_EQ(answer->Header("allow"), c.status == 405 ? "GET, HEAD" : "");
    EXPECT_TRUE(client.ClosedByServer());
  }
}

TEST_F(SiteServerTest, LogsEveryRequestWithItsStatus) {
  HttpTestClient client(server_->port());
  ASSERT_TRUE(client.Send("HEAD /sub/notes.txt HTTP/1.0\r\nConnection: keep-alive\r\n"
                          "Entity-Header: Content-Length\r\n\r\n"));
  ASSERT_TRUE(client.Read(false));
  ASSERT_TRUE(client.Request("GET", "/missing?x=%41"));
  ASSERT_TRUE(server_->WaitForRequests(2, milliseconds(5000)));

  std::vector<SiteRequest> log = server_->requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].method, "HEAD");
  EXPECT_EQ(log[0].target, "/sub/notes.txt");
  EXPECT_EQ(log[0].version, "HTTP/1.0");
  EXPECT_EQ(log[0].status, 200);
  EXPECT_EQ(log[0].Header("entity-header"), "Content-Length");
  EXPECT_EQ(log[0].headers.size(), 2u);
  EXPECT_EQ(log[1].method, "GET");
  EXPECT_EQ(log[1].target, "/missing?x=%41");
  EXPECT_EQ(log[1].status, 404);
  EXPECT_EQ(log[1].Header("Host"), "127.0.0.1");

  server_->ClearRequests();
  EXPECT_TRUE(server_->requests().empty());
  EXPECT_FALSE(server_->WaitForRequests(1, milliseconds(0)));
}

TEST_F(SiteServerTest, HoldsAnAnswerWhileOtherConnectionsAreServed) {
  server_->SetDelay("/page.html", milliseconds(1500));
  HttpTestClient held(server_->port());
  ASSERT_TRUE(held.Send("GET /page.html?any=query HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(server_->WaitForRequests(1, milliseconds(5000)));

  HttpTestClient other(server_->port());
  std::optional<HttpAnswer> notes = other.Request("GET", "/sub/notes.txt");
  ASSERT_TRUE(notes);
  EXPECT_EQ(notes->body, "notes");
  EXPECT_TRUE(held.NothingArrived());

  std::optional<HttpAnswer> page = held.Read();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body, "<p>a page</p>");

  server_->SetDelay("/page.html", milliseconds(0));
  ASSERT_TRUE(held.Request("GET", "/page.html"));
}

TEST_F(SiteServerTest, StopDropsHeldAnswersAndClosesConnections) {
  server_->SetDelay("/page.html", milliseconds(3'600'000));
  HttpTestClient held(server_->port());
  HttpTestClient idle(server_->port());
  ASSERT_TRUE(held.Send("GET /page.html HTTP/1.1\r\n\r\n"));
  ASSERT_TRUE(server_->WaitForRequests(1, milliseconds(5000)));
  server_->Stop();
  EXPECT_TRUE(held.ClosedByServer());
  EXPECT_TRUE(idle.ClosedByServer());
  EXPECT_FALSE(HttpTestClient(server_->port()).connected());
  server_->Stop();
}

TEST_F(SiteServerTest, RefusesToServeWhatIsNoFolder) {
  EXPECT_THROW(SiteServer((root_ / "missing").string()), std::system_error);
  EXPECT_THROW(SiteServer((root_ / "page.html").string()), std::system_error);
  EXPECT_THROW(SiteServer(root_.string(), "not an address"), std::system_error);
}

// A second host on loopback, which may refuse HEAD while it serves GET.
TEST_F(SiteServerTest, ServesAnotherLoopbackAddressAndCanRefuseHead) {
  SiteServer other(root_.string(), "127.0.0.2");
  EXPECT_EQ(other.Url("/page.html"), "http://127.0.0.2:" + std::to_string(other.port()) + "/page.html");
  EXPECT_FALSE(HttpTestClient(other.port()).connected());  // not on 127.0.0.1
  other.RefuseHead(true);
  {
    HttpTestClient client(other.port(), "127.0.0.2");
    std::optional<HttpAnswer> head = client.Request("HEAD", "/page.html");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
  }
  HttpTestClient client(other.port(), "127.0.0.2");
  std::optional<HttpAnswer> get = client.Request("GET", "/page.html");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->body, "<p>a page</p>");
}

}  // namespace
