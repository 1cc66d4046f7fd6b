// Certificates the user trusts for https in addition to the system's: a PEM file,
// "trusted-certificates.pem", in the per-user settings folder (beside registry/). It is
// how a user trusts a server of their own (a test site, a device with a self-signed
// certificate). It only adds trust: verification of the peer and its name stays on, and
// the system's authorities stay trusted. A file that another user could have put there
// or changed (not a regular file, owned by someone other than the user or root, or
// writable by group or others) is ignored.
#pragma once

#include <string>

// Where the file is looked for.
std::string UserTrustFile();

// The file's PEM text, or "" when it is absent or ignored.
std::string ReadUserTrust();

// Adds every certificate of `pem` to the trust store of an OpenSSL SSL_CTX; text that is
// no certificate is skipped. libcurl hands the SSL_CTX to its CURLOPT_SSL_CTX_FUNCTION.
void AddUserTrust(void* ssl_ctx, const std::string& pem);
