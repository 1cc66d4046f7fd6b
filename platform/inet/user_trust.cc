#include "platform/inet/user_trust.h"

#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/path.h"
#include "platform/base/user_state.h"

namespace {

// Far beyond any list of authorities; a larger file is not read.
constexpr off_t kMaxTrustBytes = off_t{4} << 20;

bool Trustworthy(const struct stat& info) {
  return S_ISREG(info.st_mode) && (info.st_uid == ::geteuid() || info.st_uid == 0) &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && info.st_size <= kMaxTrustBytes;
}

}  // namespace

std::string UserTrustFile() {
  // The registry folder sits in the per-user settings folder.
  PathParts settings = SplitPath(UserStateFolder(UserState::kRegistry));
  return JoinPath(settings.dir, "trusted-certificates.pem");
}

std::string ReadUserTrust() {
  // The checks look at the file that was opened, not at whatever the name means later.
  int fd = ::open(UserTrustFile().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string pem;
  struct stat info;
  if (::fstat(fd, &info) == 0 && Trustworthy(info)) {
    pem.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < pem.size()) {
      ssize_t n = ::read(fd, pem.data() + got, pem.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    pem.resize(got);
  }
  ::close(fd);
  return pem;
}

void AddUserTrust(void* ssl_ctx, const std::string& pem) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  BIO* text = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (store == nullptr || text == nullptr) {
    BIO_free(text);
    return;
  }
  while (X509* certificate = PEM_read_bio_X509(text, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, certificate);
    X509_free(certificate);
  }
  BIO_free(text);
  // The end of the text leaves an error behind; libcurl must not take it for its own.
  ERR_clear_error();
}
