// HTTPS for the test server: each connection speaks TLS with a throwaway self-signed
// certificate made when the transport is made (an EC P-256 key, valid from an hour ago
// for a day). A test trusts it by writing certificate_pem() where the client looks.
#pragma once

#include <memory>
#include <string>

#include "testing/test_http_server.h"

class TestTlsTransport final : public TestTransport {
 public:
  // `names` are the certificate's subject alternative names, as OpenSSL writes them.
  explicit TestTlsTransport(const std::string& names = "IP:127.0.0.1,DNS:localhost");
  ~TestTlsTransport() override;
  TestTlsTransport(const TestTlsTransport&) = delete;
  TestTlsTransport& operator=(const TestTlsTransport&) = delete;

  const std::string& certificate_pem() const { return certificate_pem_; }

  const char* scheme() const override { return "https"; }
  std::unique_ptr<TestChannel> Open(int fd) override;

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  std::string certificate_pem_;
};
