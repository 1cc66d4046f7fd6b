/*
 * Makes a TLS server endpoint for tests with OpenSSL. The constructor builds and signs a
 * certificate, copies its PEM text out and loads it with its key into an SSL_CTX that the
 * connections share. Open then runs the server's handshake on a given descriptor and hands back a
 * channel that owns the SSL. Setup failures caught by Require abort the process; a failed
 * handshake only gives null.
 */
#include "platform/inet/test_tls_transport.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr long kValidFromSeconds = -3600;
constexpr long kValidForSeconds = 24 * 3600;

// A test that cannot make its certificate cannot run at all.
void Require(bool ok) {
  if (!ok) std::abort();
}

class TlsChannel final : public TestChannel {
 public:
  explicit TlsChannel(SSL* ssl) : ssl_(ssl) {}
  ~TlsChannel() override {
    SSL_shutdown(ssl_);  // tells the peer the stream ended here, not cut off
    SSL_free(ssl_);
  }

  ssize_t Receive(char* buffer, size_t size) override {
    int got = SSL_read(ssl_, buffer, static_cast<int>(size));
    if (got > 0) return got;
    // Only the peer's close notice counts as the end of the stream (0); a connection dropped
    // without one gives -1.
    return SSL_get_error(ssl_, got) == SSL_ERROR_ZERO_RETURN ? 0 : -1;
  }
  bool SendAll(std::string_view data) override {
    while (!data.empty()) {
      int sent = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
      if (sent <= 0) return false;
      data.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
  }

 private:
  SSL* const ssl_;
};

}  // namespace

struct TestTlsTransport::Context {
  SSL_CTX* ssl = nullptr;
  // Each SSL holds its own reference to the SSL_CTX, so a channel still open keeps it alive.
  ~Context() { SSL_CTX_free(ssl); }
};

TestTlsTransport::TestTlsTransport(const std::string& names) : context_(std::make_unique<Context>()) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  Require(key != nullptr && certificate != nullptr);
  uint32_t serial = 0;
  Require(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1);
  X509_set_version(certificate, 2);  // version 3, for the extension
  // The mask keeps the serial non-negative: 0xffffffff becomes 0x7fffffff.
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), serial & 0x7fffffff);
  X509_gmtime_adj(X509_getm_notBefore(certificate), kValidFromSeconds);
  X509_gmtime_adj(X509_getm_notAfter(certificate), kValidForSeconds);
  X509_NAME* name = X509_get_subject_name(certificate);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("loopback test server"), -1, -1, 0);
  X509_set_issuer_name(certificate, name);
  X509_set_pubkey(certificate, key);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* alt_names = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, names.c_str());
  Require(alt_names != nullptr && X509_add_ext(certificate, alt_names, -1) == 1);
  X509_EXTENSION_free(alt_names);
  // The signature covers the fields set above, so signing has to come after them.
  Require(X509_sign(certificate, key, EVP_sha256()) > 0);

  BIO* pem = BIO_new(BIO_s_mem());
  Require(pem != nullptr && PEM_write_bio_X509(pem, certificate) == 1);
  char* data = nullptr;
  // data points into the BIO's own memory, so the text is copied before BIO_free.
  long size = BIO_get_mem_data(pem, &data);
  certificate_pem_.assign(data, static_cast<size_t>(size));
  BIO_free(pem);

  context_->ssl = SSL_CTX_new(TLS_server_method());
  Require(context_->ssl != nullptr && SSL_CTX_use_certificate(context_->ssl, certificate) == 1 &&
          SSL_CTX_use_PrivateKey(context_->ssl, key) == 1);
  // The SSL_CTX holds its own references to both by now.
  X509_free(certificate);
  EVP_PKEY_free(key);
}

TestTlsTransport::~TestTlsTransport() = default;

std::unique_ptr<TestChannel> TestTlsTransport::Open(int fd) {
  SSL* ssl = SSL_new(context_->ssl);
  if (ssl == nullptr) return nullptr;
  if (SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
    // Frees the SSL but leaves fd open, since SSL_set_fd does not take ownership of it.
    SSL_free(ssl);
    return nullptr;
  }
  return std::make_unique<TlsChannel>(ssl);
}
