// A plain HTTP client on one socket for tests of HTTP servers: it sends exactly the
// bytes it is given (so that it can send what a real client would never send) and reads
// answers by their Content-Length. Reads give up after a few seconds, so a server that
// never answers fails the test instead of hanging it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

struct HttpAnswer {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  std::string Header(const std::string& lower_case_name) const;
};

class HttpTestClient {
 public:
  // Connects to address:port (an IPv4 address in dotted form).
  explicit HttpTestClient(int port, const std::string& address = "127.0.0.1");
  ~HttpTestClient();
  HttpTestClient(const HttpTestClient&) = delete;
  HttpTestClient& operator=(const HttpTestClient&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool Send(std::string_view bytes);
  // One answer; a HEAD answer has no body, so `with_body` is false for it. Nothing when
  // the connection ends (or the time runs out) before a whole answer has arrived.
  std::optional<HttpAnswer> Read(bool with_body = true);
  // Sends "METHOD target HTTP/1.1" with a Host header and reads the answer.
  std::optional<HttpAnswer> Request(std::string_view method, std::string_view target);
  // True when the server closes the connection with nothing more sent.
  bool ClosedByServer();
  // True when no byte is waiting to be read at this moment.
  bool NothingArrived();

 private:
  bool Fill();  // reads more into pending_; false at the end of the stream

  int fd_ = -1;
  std::string pending_;
};
