/*
 * Runs the WinINet-style calls end to end against a local HTTP server and checks both what the
 * caller gets back and what the server saw. The fixture supplies a server and an open session,
 * while helpers read a body to its end, query headers or perform a complete HEAD exchange. Status
 * callbacks land in one shared recorder, from which a test takes the events or hooks in to learn
 * when a transfer is waiting. The cancellation tests block in a call on a second thread and close
 * a handle from the first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/inet/inet_cache.h"
#include "platform/inet/wininet.h"
#include "testing/test_home.h"
#include "testing/test_http_server.h"

namespace {

// Bytes that differ from block to block, NULs included.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone would repeat every 256 bytes and hide a block delivered twice or out of place. The
  // i / 251 term shifts each stretch: byte 0 is 0, while byte 4096 is 16.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// A 200 answer.
TestResponse Page(std::string body, std::string content_type = "text/plain",
                  TestResponse::Pace pace = TestResponse::Pace::kAtOnce) {
  // Status and reason stay at the TestResponse defaults, which the tests see as 200 and "OK".
  TestResponse response;
  response.body = std::move(body);
  response.content_type = std::move(content_type);
  response.pace = pace;
  return response;
}

// Reads to the end in blocks of `block` bytes; the size of every read in *sizes.
std::string ReadAll(HINTERNET file, DWORD block, std::vector<DWORD>* sizes = nullptr) {
  std::string all;
  std::vector<char> buffer(block);
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(file, buffer.data(), block, &read)) {
      ADD_FAILURE() << "read failed: " << GetLastError();
      return all;
    }
    // The closing read of 0 bytes is recorded too, so a complete list of sizes ends in 0.
    if (sizes != nullptr) sizes->push_back(read);
    all.append(buffer.data(), read);
    if (read == 0) return all;
  }
}

// A header as a number, or -1 when the query fails.
int64_t QueryNumber(HINTERNET request, DWORD level) {
  // The wider return type keeps -1 distinct from every DWORD a header can hold.
  DWORD value = 0;
  DWORD size = sizeof value;
  if (!HttpQueryInfoA(request, level | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr)) return -1;
  return value;
}

std::string QueryText(HINTERNET request, DWORD level) {
  char text[1024];
  DWORD size = sizeof text;
  if (!HttpQueryInfoA(request, level, text, &size, nullptr)) return "<failed>";
  // After a successful query size is the length without the terminator, so the string is built
  // from exactly the text.
  return std::string(text, size);
}

// The size test the content downloader makes: a HEAD request through a connection.
struct HeadResult {
  BOOL sent;
  DWORD error;
  // Status and length stay -1 when the send failed or the query found no usable number.
  int64_t status;
  int64_t length;
};
HeadResult HeadRequest(HINTERNET session, const std::string& url) {
  char host[1024], path[1024];
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  // Cracking copies host and path into the buffers above and fills in the port, which together
  // describe the connection and the request below.
  EXPECT_TRUE(InternetCrackUrlA(url.c_str(), 0, 0, &parts));
  HINTERNET connect = InternetConnectA(session, host, parts.nPort, nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0);
  EXPECT_NE(connect, nullptr);
  LPCSTR accept[] = {"*/*", nullptr};
  HINTERNET request = HttpOpenRequestA(connect, "HEAD", path, "HTTP/1.0", "", accept,
                                       INTERNET_FLAG_KEEP_CONNECTION, 0);
  EXPECT_NE(request, nullptr);
  // The line break here is LF CR. Either character ends a line, so exactly one header is added.
  EXPECT_TRUE(HttpAddRequestHeadersA(request, "Entity-Header: Content-Length\n\r", DWORD(-1),
                                     HTTP_ADDREQ_FLAG_ADD));
  HeadResult result{HttpSendRequestA(request, nullptr, 0, nullptr, 0), 0, -1, -1};
  // Read straight after the send, before another call can replace the last error.
  result.error = result.sent ? ERROR_SUCCESS : GetLastError();
  if (result.sent) {
    result.status = QueryNumber(request, HTTP_QUERY_STATUS_CODE);
    result.length = QueryNumber(request, HTTP_QUERY_CONTENT_LENGTH);
    // Starts at 1 so that the 0 expected below proves the call wrote the count.
    DWORD read = 1;
    char byte;
    EXPECT_TRUE(InternetReadFile(request, &byte, 1, &read));
    EXPECT_EQ(read, 0u);  // a HEAD answer has no body
  }
  // The request is closed before its connection, because closing the connection would close it too
  // and this call would then fail.
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(connect));
  return result;
}

// What a status callback saw.
struct StatusEvent {
  HINTERNET handle;
  DWORD_PTR context;
  DWORD status;
  std::string text;  // the information as text, for the statuses that carry text
  // Compares all four fields, which lets whole sequences be checked with one EXPECT_EQ and single
  // events be looked up with std::find.
  bool operator==(const StatusEvent&) const = default;
};

// Collects events for the tests. The callback is a plain function with no object attached, so it
// reaches its data through one static instance. A transfer reports on the thread that drives it,
// hence the mutex around both the list and the hook.
class Recorder {
 public:
  static void CALLBACK Callback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                DWORD length) {
    std::string text;
    // Only these statuses are treated as carrying terminated text. For the others info is not read
    // as characters, and the event's text stays empty.
    if (status == INTERNET_STATUS_RESOLVING_NAME || status == INTERNET_STATUS_NAME_RESOLVED ||
        status == INTERNET_STATUS_CONNECTING_TO_SERVER ||
        status == INTERNET_STATUS_CONNECTED_TO_SERVER || status == INTERNET_STATUS_REDIRECT) {
      text = static_cast<const char*>(info);
    }
    Instance().Add({handle, context, status, text});
  }
  static Recorder& Instance() {
    static Recorder recorder;
    return recorder;
  }
  void Add(StatusEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    // The hook runs with the mutex held. It must not call Take or OnEvent, which would lock the
    // same non-recursive mutex again.
    if (on_event_) on_event_(events_.back());
  }
  std::vector<StatusEvent> Take() {
    std::lock_guard lock(mutex_);
    // Leaves the list empty, so the next Take returns only what happened after this one.
    return std::exchange(events_, {});
  }
  void OnEvent(std::function<void(const StatusEvent&)> hook) {
    std::lock_guard lock(mutex_);
    on_event_ = std::move(hook);
  }

 private:
  std::mutex mutex_;
  std::vector<StatusEvent> events_;
  std::function<void(const StatusEvent&)> on_event_;
};

class HttpTest : public testing::Test {
 protected:
  ~HttpTest() override {
    // The hook goes first, since it may refer to local variables of a test body that has already
    // ended.
    Recorder::Instance().OnEvent(nullptr);
    Recorder::Instance().Take();
    if (session_ != nullptr) InternetCloseHandle(session_);
  }

  // Members are built in this order, so home and server exist before the session opens. The
  // destructor body closes the session while both are still there.
  TestHome home_;
  TestHttpServer server_;
  HINTERNET session_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
};

TEST_F(HttpTest, GetIsReadInBlocksToTheEnd) {
  const std::string body = Pattern(10000);
  server_.Serve("/data.bin", Page(body, "application/octet-stream"));
  // Two headers travel in one block whose length of -1 marks terminated text. The server's record
  // below shows that they arrived separately.
  HINTERNET file = InternetOpenUrlA(session_, server_.Url("/data.bin").c_str(),
                                    "X-One: 1\r\nX-Two: 2\r\n", DWORD(-1), 0, 1);
  ASSERT_NE(file, nullptr) << GetLastError();
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_STATUS_CODE), 200);
  EXPECT_EQ(QueryText(file, HTTP_QUERY_STATUS_TEXT), "OK");
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_CONTENT_LENGTH), 10000);
  EXPECT_EQ(QueryText(file, HTTP_QUERY_CONTENT_TYPE), "application/octet-stream");
  std::vector<DWORD> sizes;
  EXPECT_EQ(ReadAll(file, 4096, &sizes), body);
  // 10000 bytes are two full blocks of 4096 and a rest of 1808; the 0 marks the end.
  EXPECT_EQ(sizes, (std::vector<DWORD>{4096, 4096, 1808, 0}));
  DWORD read = 1;
  char byte;
  EXPECT_TRUE(InternetReadFile(file, &byte, 1, &read));  // still at the end
  EXPECT_EQ(read, 0u);
  EXPECT_TRUE(InternetCloseHandle(file));

  // One request in total: neither the header queries nor the extra read at the end sent anything
  // again.
  ASSERT_EQ(server_.requests().size(), 1u);
  const SeenRequest seen = server_.requests()[0];
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.target, "/data.bin");
  EXPECT_EQ(seen.Header("X-One"), "1");
  EXPECT_EQ(seen.Header("X-Two"), "2");
}

TEST_F(HttpTest, HeaderQueriesCheckTheirBuffer) {
  server_.Serve("/", Page("<p>hi</p>", "text/html; charset=utf-8"));
  HINTERNET file = InternetOpenUrlA(session_, server_.Url("/").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  char small[8];
  DWORD size = sizeof small;
  // Eight bytes cannot hold the type. The call has to fail and put the full size, terminator
  // included, into size.
  EXPECT_FALSE(HttpQueryInfoA(file, HTTP_QUERY_CONTENT_TYPE, small, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(size, std::string("text/html; charset=utf-8").size() + 1);
  EXPECT_EQ(QueryText(file, HTTP_QUERY_CONTENT_TYPE), "text/html; charset=utf-8");
  DWORD number = 0;
  size = sizeof number;
  // The header exists and the buffer fits a DWORD, so the only thing left to fail is turning
  // "text/html..." into a number.
  EXPECT_FALSE(HttpQueryInfoA(file, HTTP_QUERY_CONTENT_TYPE | HTTP_QUERY_FLAG_NUMBER, &number,
                              &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);
  EXPECT_TRUE(InternetCloseHandle(file));
}

TEST_F(HttpTest, HeadGivesStatusAndLengthWithAddedHeaders) {
  server_.Serve("/photo.jpg", Page(Pattern(12345), "image/jpeg"));
  HeadResult head = HeadRequest(session_, server_.Url("/photo.jpg"));
  ASSERT_TRUE(head.sent) << head.error;
  EXPECT_EQ(head.status, 200);
  // The length comes from the Content-Length header alone, as the helper has checked that no body
  // follows.
  EXPECT_EQ(head.length, 12345);
  ASSERT_EQ(server_.requests().size(), 1u);
  const SeenRequest seen = server_.requests()[0];
  EXPECT_EQ(seen.method, "HEAD");
  EXPECT_EQ(seen.version, "HTTP/1.0");
  EXPECT_EQ(seen.target, "/photo.jpg");
  EXPECT_EQ(seen.Header("Entity-Header"), "Content-Length");
  EXPECT_EQ(seen.Header("Accept"), "*/*");
  // Added because the helper combines HTTP/1.0 with the keep-connection flag.
  EXPECT_EQ(seen.Header("Connection"), "Keep-Alive");

  // A HEAD for a missing file answers 404 and no length worth using.
  HeadResult missing = HeadRequest(session_, server_.Url("/none.jpg"));
  ASSERT_TRUE(missing.sent);
  EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpTest, AddRequestHeadersModifiers) {
  HINTERNET connect = InternetConnectA(session_, "127.0.0.1", server_.port(), nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connect, "GET", "/h?x=1", nullptr, "http://from.example/",
                                       nullptr, 0, 0);
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(HttpAddRequestHeadersA(request, "X-A: 1\r\nX-B: 2", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
  // Names compare without case, so "x-a" meets the stored X-A and is refused; its value is still 1
  // afterwards.
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "x-a: 3", DWORD(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_ALREADY_EXISTS);
  // X-A goes from 1 to 4, and the empty value on the next line takes X-B out altogether.
  EXPECT_TRUE(HttpAddRequestHeadersA(request, "X-A: 4", DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE));
  EXPECT_TRUE(HttpAddRequestHeadersA(request, "X-B:", DWORD(-1), HTTP_ADDREQ_FLAG_REPLACE));
  // The length of 6 covers just "X-C: 5"; the rest of the string must not reach the header list,
  // where it would fail for lack of a colon.
  EXPECT_TRUE(HttpAddRequestHeadersA(request, "X-C: 5\r\nignored after length", 6,
                                     HTTP_ADDREQ_FLAG_ADD));
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "no colon here", DWORD(-1), HTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  ASSERT_TRUE(HttpSendRequestA(request, "X-D: 6", DWORD(-1), nullptr, 0));
  // Nothing is served at this path. The 404 does no harm, because the test is about the request
  // the server recorded.
  EXPECT_EQ(QueryNumber(request, HTTP_QUERY_STATUS_CODE), 404);
  EXPECT_TRUE(InternetCloseHandle(request));
  EXPECT_TRUE(InternetCloseHandle(connect));

  ASSERT_EQ(server_.requests().size(), 1u);
  const SeenRequest seen = server_.requests()[0];
  EXPECT_EQ(seen.target, "/h?x=1");
  // A null version in HttpOpenRequestA goes out as HTTP/1.1.
  EXPECT_EQ(seen.version, "HTTP/1.1");
  EXPECT_EQ(seen.Header("X-A"), "4");
  // Header gives empty text here for a header that was not sent, so this confirms the removal.
  EXPECT_EQ(seen.Header("X-B"), "");
  EXPECT_EQ(seen.Header("X-C"), "5");
  EXPECT_EQ(seen.Header("X-D"), "6");
  EXPECT_EQ(seen.Header("Referer"), "http://from.example/");
}

TEST_F(HttpTest, RedirectsAreFollowedUnlessAskedNotTo) {
  TestResponse redirect;
  redirect.status = 302;
  redirect.reason = "Found";
  redirect.headers = {"Location: " + server_.Url("/new")};
  redirect.body = "gone";
  server_.Serve("/old", redirect);
  server_.Serve("/new", Page("moved here"));
  InternetSetStatusCallbackA(session_, &Recorder::Callback);
  HINTERNET file = InternetOpenUrlA(session_, server_.Url("/old").c_str(), nullptr, 0, 0, 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_STATUS_CODE), 200);
  EXPECT_EQ(ReadAll(file, 100), "moved here");
  EXPECT_TRUE(InternetCloseHandle(file));
  std::vector<StatusEvent> events = Recorder::Instance().Take();
  // The redirect is reported under the handle and context of the original open, with the new
  // address as its text.
  EXPECT_NE(std::find(events.begin(), events.end(),
                      StatusEvent{file, 1, INTERNET_STATUS_REDIRECT, server_.Url("/new")}),
            events.end());

  // With automatic redirects off, the caller gets the 302 itself along with its own body.
  file = InternetOpenUrlA(session_, server_.Url("/old").c_str(), nullptr, 0,
                          INTERNET_FLAG_NO_AUTO_REDIRECT, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_STATUS_CODE), 302);
  EXPECT_EQ(ReadAll(file, 100), "gone");
  EXPECT_TRUE(InternetCloseHandle(file));
  // The followed open made two requests, /old and /new, and the second open added one more for
  // /old.
  ASSERT_EQ(server_.requests().size(), 3u);
  EXPECT_EQ(server_.requests()[1].target, "/new");
}

TEST_F(HttpTest, NotFoundIsAStatusNotAFailure) {
  const std::string url = server_.Url("/missing.html");
  HINTERNET file = InternetOpenUrlA(session_, url.c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_STATUS_CODE), 404);
  EXPECT_EQ(QueryText(file, HTTP_QUERY_STATUS_TEXT), "Not Found");
  // The body of an error answer can be read like that of any other.
  EXPECT_EQ(ReadAll(file, 4096), "no such page");
  EXPECT_TRUE(InternetCloseHandle(file));
  EXPECT_FALSE(CacheLookup(url));  // only successful answers are kept
}

TEST_F(HttpTest, KeepAliveReusesOneConnection) {
  server_.Serve("/a", Page("first"));
  server_.Serve("/b", Page("second"));
  HINTERNET file = InternetOpenUrlA(session_, server_.Url("/a").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  // Reading to the end matters here: an HTTP/1.1 connection with an unread body cannot simply
  // carry the next request.
  EXPECT_EQ(ReadAll(file, 4096), "first");
  EXPECT_TRUE(InternetCloseHandle(file));
  EXPECT_EQ(HeadRequest(session_, server_.Url("/b")).length, 6);  // HTTP/1.0, kept alive
  file = InternetOpenUrlA(session_, server_.Url("/b").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file, 4096), "second");
  EXPECT_TRUE(InternetCloseHandle(file));
  EXPECT_EQ(server_.requests().size(), 3u);
  // The GET, the HEAD and the second GET all went over the same connection.
  EXPECT_EQ(server_.connections(), 1);

  // Another session has connections of its own.
  HINTERNET other = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  file = InternetOpenUrlA(other, server_.Url("/a").c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(ReadAll(file, 4096), "first");
  // The request is not closed on its own, as closing its session takes it along.
  EXPECT_TRUE(InternetCloseHandle(other));
  EXPECT_EQ(server_.connections(), 2);
}

TEST_F(HttpTest, StatusCallbackSequence) {
  server_.Serve("/page", Page("page"));
  // The call returns the callback set before, and null means there was none. Requests opened later
  // under the session report to the new one.
  EXPECT_EQ(InternetSetStatusCallbackA(session_, &Recorder::Callback), nullptr);
  const std::string url = server_.Url("/page");

  // Only the opening is compared: reads may report waits depending on timing.
  auto opening = [](std::vector<StatusEvent> events) {
    // Keeps the events up to and including REQUEST_COMPLETE, or all of them if it never came, in
    // which case the comparison fails with the full list shown.
    auto end = std::find_if(events.begin(), events.end(), [](const StatusEvent& e) {
      return e.status == INTERNET_STATUS_REQUEST_COMPLETE;
    });
    return std::vector<StatusEvent>(events.begin(), end == events.end() ? end : end + 1);
  };

  // The context value 7, and 8 further down, shows that each event carries the context of its own
  // request.
  HINTERNET first = InternetOpenUrlA(session_, url.c_str(), nullptr, 0, 0, 7);
  ASSERT_NE(first, nullptr);
  const std::vector<StatusEvent> new_connection = {
      {first, 7, INTERNET_STATUS_HANDLE_CREATED, ""},
      {first, 7, INTERNET_STATUS_RESOLVING_NAME, "127.0.0.1"},
      {first, 7, INTERNET_STATUS_NAME_RESOLVED, "127.0.0.1"},
      {first, 7, INTERNET_STATUS_CONNECTING_TO_SERVER, "127.0.0.1"},
      {first, 7, INTERNET_STATUS_CONNECTED_TO_SERVER, "127.0.0.1"},
      {first, 7, INTERNET_STATUS_SENDING_REQUEST, ""},
      {first, 7, INTERNET_STATUS_REQUEST_SENT, ""},
      {first, 7, INTERNET_STATUS_RECEIVING_RESPONSE, ""},
      {first, 7, INTERNET_STATUS_RESPONSE_RECEIVED, ""},
      {first, 7, INTERNET_STATUS_REQUEST_COMPLETE, ""},
  };
  EXPECT_EQ(opening(Recorder::Instance().Take()), new_connection);
  EXPECT_EQ(ReadAll(first, 4096), "page");
  EXPECT_TRUE(InternetCloseHandle(first));
  std::vector<StatusEvent> closing = Recorder::Instance().Take();
  ASSERT_FALSE(closing.empty());
  // Only the last event is checked, since the reads before the close may have added waits of their
  // own.
  EXPECT_EQ(closing.back(), (StatusEvent{first, 7, INTERNET_STATUS_HANDLE_CLOSING, ""}));

  // The second request finds the connection open: no name, no connect.
  HINTERNET second = InternetOpenUrlA(session_, url.c_str(), nullptr, 0, 0, 8);
  ASSERT_NE(second, nullptr);
  const std::vector<StatusEvent> reused = {
      {second, 8, INTERNET_STATUS_HANDLE_CREATED, ""},
      {second, 8, INTERNET_STATUS_SENDING_REQUEST, ""},
      {second, 8, INTERNET_STATUS_REQUEST_SENT, ""},
      {second, 8, INTERNET_STATUS_RECEIVING_RESPONSE, ""},
      {second, 8, INTERNET_STATUS_RESPONSE_RECEIVED, ""},
      {second, 8, INTERNET_STATUS_REQUEST_COMPLETE, ""},
  };
  EXPECT_EQ(opening(Recorder::Instance().Take()), reused);

  // Closing the session closes the request opened through it first.
  ASSERT_TRUE(InternetCloseHandle(session_));
  const std::vector<StatusEvent> session_closing = {
      {second, 8, INTERNET_STATUS_HANDLE_CLOSING, ""},
      {session_, 0, INTERNET_STATUS_HANDLE_CLOSING, ""},
  };
  EXPECT_EQ(Recorder::Instance().Take(), session_closing);
  // Cleared so that the fixture's destructor does not close the session a second time.
  session_ = nullptr;
  EXPECT_FALSE(InternetCloseHandle(second));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(HttpTest, ClosingTheHandleCancelsARead) {
  // 4096 + 409600 = 413696 bytes. The first read needs only 4096 of them, and the large remainder
  // keeps the second read busy until the handle is closed.
  const std::string body = Pattern(4096 + 400 * 1024);  // the rest dripping for seconds
  server_.Serve("/slow", Page(body, "text/plain", TestResponse::Pace::kDrip));
  InternetSetStatusCallbackA(session_, &Recorder::Callback);
  HINTERNET file = InternetOpenUrlA(session_, server_.Url("/slow").c_str(), nullptr, 0, 0, 1);
  ASSERT_NE(file, nullptr);

  // The reader tells (through its status callback) when its second read waits.
  std::atomic<bool> second_read{false};
  std::promise<void> waiting;
  Recorder::Instance().OnEvent([&](const StatusEvent& event) {
    if (second_read && event.status == INTERNET_STATUS_RECEIVING_RESPONSE) {
      // Lowered before the promise is set, so that later waits skip this branch. Setting a promise
      // twice throws.
      second_read = false;
      waiting.set_value();
    }
  });
  struct Outcome {
    DWORD first = 0;
    BOOL ok = TRUE;
    DWORD read = 0;
    DWORD error = 0;
  };
  std::future<Outcome> reader = std::async(std::launch::async, [&] {
    Outcome outcome;
    // As large as the whole body, so after the first 4096 bytes the rest cannot fill it. The
    // second read has to go on towards the end of the body instead of returning early with a full
    // buffer.
    std::string buffer(body.size(), '\0');
    InternetReadFile(file, buffer.data(), 4096, &outcome.first);
    second_read = true;
    outcome.ok = InternetReadFile(file, buffer.data(), static_cast<DWORD>(body.size()),
                                  &outcome.read);
    // Taken on the reading thread, directly after the call it belongs to.
    outcome.error = GetLastError();
    return outcome;
  });
  // The close has to hit a read that is already waiting; closing earlier would test a stale handle
  // instead.
  waiting.get_future().wait();
  EXPECT_TRUE(InternetCloseHandle(file));
  Outcome outcome = reader.get();
  EXPECT_EQ(outcome.first, 4096u);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, ERROR_INTERNET_OPERATION_CANCELLED);
  // A cancelled read reports no bytes, even if some had arrived before the close.
  EXPECT_EQ(outcome.read, 0u);
}

TEST_F(HttpTest, ClosingTheSessionCancelsAnOpen) {
  server_.Serve("/hold", Page("late", "text/plain", TestResponse::Pace::kHold));
  // The open blocks until response headers arrive, so it needs a thread of its own. Handle and
  // error are returned together from that thread.
  std::future<std::pair<HINTERNET, DWORD>> opener = std::async(std::launch::async, [&] {
    HINTERNET file = InternetOpenUrlA(session_, server_.Url("/hold").c_str(), nullptr, 0, 0, 0);
    return std::make_pair(file, GetLastError());
  });
  server_.WaitForRequests(1);  // the opener now waits for the answer
  ASSERT_TRUE(InternetCloseHandle(session_));
  // Keeps the destructor from closing it again. The opener has finished reading session_ by now,
  // since its request has already reached the server.
  session_ = nullptr;
  auto [file, error] = opener.get();
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
}

TEST_F(HttpTest, StaleAndWrongHandlesAreDetected) {
  server_.Serve("/", Page("x"));
  HINTERNET connect = InternetConnectA(session_, "127.0.0.1", server_.port(), nullptr, nullptr,
                                       INTERNET_SERVICE_HTTP, 0, 0);
  // Null verb, path and version are allowed and stand for GET, "/" and HTTP/1.1.
  HINTERNET request = HttpOpenRequestA(connect, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0);
  ASSERT_NE(request, nullptr);
  DWORD size = 4;
  DWORD value;
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &value,
                              &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);  // not sent yet
  ASSERT_TRUE(InternetCloseHandle(connect));  // closes the request too

  // A value that was not obtained from any open call. It must be refused like the two closed
  // handles and null.
  HINTERNET made_up = reinterpret_cast<HINTERNET>(uintptr_t{0x1230});
  for (HINTERNET stale : {request, connect, made_up, static_cast<HINTERNET>(nullptr)}) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(stale));
    char buffer[8];
    DWORD read;
    EXPECT_FALSE(InternetReadFile(stale, buffer, sizeof buffer, &read));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(HttpSendRequestA(stale, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(InternetCloseHandle(stale));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Failure has a value of its own here, because null already means that no callback was set
    // before.
    EXPECT_EQ(InternetSetStatusCallbackA(stale, &Recorder::Callback),
              INTERNET_INVALID_STATUS_CALLBACK);
  }
  char buffer[8];
  DWORD read;
  // A live handle of the wrong kind gives a different error from a dead one, for reading as well
  // as for opening a request under it.
  EXPECT_FALSE(InternetReadFile(session_, buffer, sizeof buffer, &read));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_EQ(HttpOpenRequestA(session_, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

TEST_F(HttpTest, OpenFailuresAreReported) {
  // The scheme is refused before a request is created or a connection tried.
  EXPECT_EQ(InternetOpenUrlA(session_, "ftp://127.0.0.1/file", nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  const std::string url = server_.Url("/");
  // The address is taken while the server is up. Once it stops nothing listens there, so the open
  // fails at the connect.
  server_.Stop();
  EXPECT_EQ(InternetOpenUrlA(session_, url.c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
  // Asynchronous sessions are refused at the open, in keeping with calls that do their work on the
  // calling thread.
  EXPECT_EQ(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                          INTERNET_FLAG_ASYNC),
            nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(HttpTest, CacheOnlySessionAnswersWhatANormalGetStored) {
  const std::string body = Pattern(9000);
  server_.Serve("/img/photo.jpg", Page(body, "image/jpeg"));
  const std::string url = server_.Url("/img/photo.jpg");
  HINTERNET file = InternetOpenUrlA(session_, url.c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr);
  // The body has to be read to its end for the answer to be stored; a partly read one is not kept.
  EXPECT_EQ(ReadAll(file, 4096), body);
  EXPECT_TRUE(InternetCloseHandle(file));
  // With the server gone, the answers below can come only from the cache.
  server_.Stop();

  HINTERNET offline = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                                    INTERNET_FLAG_FROM_CACHE);
  ASSERT_NE(offline, nullptr);
  file = InternetOpenUrlA(offline, url.c_str(), nullptr, 0, 0, 0);
  ASSERT_NE(file, nullptr) << GetLastError();
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_STATUS_CODE), 200);
  EXPECT_EQ(QueryText(file, HTTP_QUERY_CONTENT_TYPE), "image/jpeg");
  EXPECT_EQ(QueryNumber(file, HTTP_QUERY_CONTENT_LENGTH), 9000);
  std::vector<DWORD> sizes;
  EXPECT_EQ(ReadAll(file, 4096, &sizes), body);
  // 9000 bytes are two blocks of 4096 and a rest of 808, so a cached body is handed out in the
  // same steps as one from the network.
  EXPECT_EQ(sizes, (std::vector<DWORD>{4096, 4096, 808, 0}));
  EXPECT_TRUE(InternetCloseHandle(file));

  // The entry stored by the GET also answers a HEAD. The address rebuilt from host, port and path
  // has to match the one it was stored under.
  HeadResult head = HeadRequest(offline, url);
  ASSERT_TRUE(head.sent);
  EXPECT_EQ(head.length, 9000);

  // What the cache does not hold fails without asking the network.
  const std::string other = server_.Url("/img/other.jpg");
  EXPECT_EQ(InternetOpenUrlA(offline, other.c_str(), nullptr, 0, 0, 0), nullptr);
  // An attempt to connect to the stopped server would have given ERROR_INTERNET_CANNOT_CONNECT
  // instead.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  head = HeadRequest(offline, other);
  EXPECT_FALSE(head.sent);
  EXPECT_EQ(head.error, ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(InternetCloseHandle(offline));
}

TEST_F(HttpTest, WhatIsNotStoredInTheCache) {
  server_.Serve("/page", Page(Pattern(20000)));
  // Each case has a target of its own, so an entry left by one could not affect the lookup of
  // another.
  struct Case {
    const char* name;
    std::string target;
    DWORD flags;
    bool read_to_end;
  };
  const Case cases[] = {
      {"not found", "/none", 0, true},
      {"no cache write", "/page?nowrite", INTERNET_FLAG_NO_CACHE_WRITE, true},
      {"closed before the end", "/page?partial", 0, false},
  };
  server_.Serve("/page?nowrite", Page("x"));
  server_.Serve("/page?partial", Page(Pattern(20000)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = server_.Url(c.target);
    HINTERNET file = InternetOpenUrlA(session_, url.c_str(), nullptr, 0, c.flags, 0);
    ASSERT_NE(file, nullptr);
    // The first two cases are read to the end, which leaves the status or the flag as the only
    // reason for a missing entry. The third stops after at most 100 of 20000 bytes.
    if (c.read_to_end) {
      ReadAll(file, 4096);
    } else {
      char buffer[100];
      DWORD read;
      EXPECT_TRUE(InternetReadFile(file, buffer, sizeof buffer, &read));
    }
    EXPECT_TRUE(InternetCloseHandle(file));
    EXPECT_FALSE(CacheLookup(url));
  }
  // /page itself is asked for only by this HEAD. An answer without a body must not be stored, or a
  // later GET could be given an empty page.
  EXPECT_EQ(HeadRequest(session_, server_.Url("/page")).status, 200);
  EXPECT_FALSE(CacheLookup(server_.Url("/page")));
}

}  // namespace
