#include "platform/inet/curl_transfer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/inet/user_trust.h"

namespace {

// How long one wait for the network lasts before the transfer looks again; a cancel
// wakes the wait at once, so this only bounds libcurl's own timers.
constexpr int kPollMilliseconds = 1000;
// A server that accepts no connection, or sends nothing for this long, fails the
// transfer (ERROR_INTERNET_TIMEOUT).
constexpr long kStallSeconds = 60;

DWORD ErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK: return ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_PEER_FAILED_VERIFICATION: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_ABORTED_BY_CALLBACK: return ERROR_INTERNET_OPERATION_CANCELLED;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

std::string Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

// The host part of a URL, for INTERNET_STATUS_RESOLVING_NAME.
std::string HostOf(const char* url) {
  std::string host;
  CURLU* handle = curl_url();
  char* part = nullptr;
  if (handle && url != nullptr && curl_url_set(handle, CURLUPART_URL, url, 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
  }
  curl_free(part);
  curl_url_cleanup(handle);
  return host;
}

}  // namespace

// `location` made absolute against the address being fetched.
std::string CurlTransfer::Resolve(const std::string& location) const {
  char* current = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &current);
  std::string resolved = location;
  CURLU* handle = curl_url();
  char* text = nullptr;
  if (handle && current != nullptr &&
      curl_url_set(handle, CURLUPART_URL, current, 0) == CURLUE_OK &&
      curl_url_set(handle, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    resolved = text;
  }
  curl_free(text);
  curl_url_cleanup(handle);
  return resolved;
}

const std::string* ResponseHead::Find(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return &value;
    }
  }
  return nullptr;
}

CurlTransfer::CurlTransfer(std::shared_ptr<ConnectionPool> pool, StatusSink sink)
    : pool_(std::move(pool)), sink_(std::move(sink)), multi_(pool_->Borrow()) {}

CurlTransfer::~CurlTransfer() {
  // Taking away an unfinished transfer closes its connection; a finished one leaves
  // the connection in the multi handle for the session's next transfer.
  Detach();
  if (multi_ != nullptr) pool_->Return(multi_);
}

void CurlTransfer::Detach() {
  if (easy_ != nullptr) {
    curl_multi_remove_handle(multi_, easy_);
    curl_easy_cleanup(easy_);
    easy_ = nullptr;
  }
  curl_slist_free_all(header_list_);
  header_list_ = nullptr;
}

void CurlTransfer::Cancel() {
  cancelled_ = true;
  if (multi_ != nullptr) curl_multi_wakeup(multi_);
}

void CurlTransfer::Notify(DWORD status, const std::string& text) {
  sink_(status, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

void CurlTransfer::Configure(const HttpExchange& exchange) {
  curl_easy_setopt(easy_, CURLOPT_URL, exchange.url.c_str());
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, exchange.follow_redirects ? 1L : 0L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION,
                   exchange.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, kStallSeconds);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  if (exchange.verb == "GET") {
    curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  } else if (exchange.verb == "HEAD") {
    curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
  } else {
    if (exchange.verb == "POST" || !exchange.body.empty()) {
      curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(exchange.body.size()));
      curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, exchange.body.c_str());
    }
    curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, exchange.verb.c_str());
  }
  for (const std::string& header : exchange.headers) {
    header_list_ = curl_slist_append(header_list_, header.c_str());
  }
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, header_list_);
  if (!exchange.agent.empty()) curl_easy_setopt(easy_, CURLOPT_USERAGENT, exchange.agent.c_str());
  if (!exchange.user.empty()) curl_easy_setopt(easy_, CURLOPT_USERNAME, exchange.user.c_str());
  if (!exchange.password.empty()) {
    curl_easy_setopt(easy_, CURLOPT_PASSWORD, exchange.password.c_str());
  }
  // PRECONFIG leaves libcurl to the proxy environment variables of this platform.
  if (exchange.access_type == INTERNET_OPEN_TYPE_DIRECT) {
    curl_easy_setopt(easy_, CURLOPT_PROXY, "");
  } else if (exchange.access_type == INTERNET_OPEN_TYPE_PROXY) {
    curl_easy_setopt(easy_, CURLOPT_PROXY, exchange.proxy.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, exchange.proxy_bypass.c_str());
  }
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &CurlTransfer::OnOpenSocket);
  curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &CurlTransfer::OnPrerequest);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
  // libcurl's defaults verify the peer and its name against the system's authorities;
  // the user's own trusted certificates are added to those, per connection (no shared
  // cache of the store, so an edited file counts at the next connection).
  user_trust_ = ReadUserTrust();
  if (!user_trust_.empty()) {
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_FUNCTION, &CurlTransfer::OnSslContext);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(easy_, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  }
}

DWORD CurlTransfer::Start(const HttpExchange& exchange) {
  Detach();
  head_ = ResponseHead{};
  body_.clear();
  head_complete_ = finished_ = false;
  error_ = ERROR_SUCCESS;
  new_connection_ = false;
  follow_redirects_ = exchange.follow_redirects;
  if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
  easy_ = curl_easy_init();
  if (multi_ == nullptr || easy_ == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  Configure(exchange);
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return ERROR_INTERNET_INTERNAL_ERROR;
  return Drive([this] { return head_complete_; });
}

DWORD CurlTransfer::Read(char* buffer, size_t size, size_t* read) {
  *read = 0;
  if (easy_ == nullptr) return ERROR_INTERNET_INCORRECT_HANDLE_STATE;
  bool waited = false;
  DWORD error = Drive([&] { return body_.size() >= size; }, &waited);
  if (error != ERROR_SUCCESS) return error;
  *read = std::min(size, body_.size());
  std::memcpy(buffer, body_.data(), *read);
  body_.erase(0, *read);
  if (waited) {
    DWORD count = static_cast<DWORD>(*read);
    sink_(INTERNET_STATUS_RESPONSE_RECEIVED, &count, sizeof count);
  }
  return ERROR_SUCCESS;
}

// Runs libcurl until `enough` holds or the transfer ends. A transfer that ended well
// gives ERROR_SUCCESS even when `enough` never came true (a short body). With
// `waited`, the first wait for the network is announced (INTERNET_STATUS_RECEIVING_RESPONSE)
// and *waited tells whether there was one.
template <class Enough>
DWORD CurlTransfer::Drive(Enough enough, bool* waited) {
  for (;;) {
    if (cancelled_) return ERROR_INTERNET_OPERATION_CANCELLED;
    if (enough()) return ERROR_SUCCESS;
    if (finished_) return error_;
    int running = 0;
    if (curl_multi_perform(multi_, &running) != CURLM_OK) return ERROR_INTERNET_INTERNAL_ERROR;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) {
        finished_ = true;
        error_ = ErrorFromCurl(message->data.result);
      }
    }
    if (finished_ || enough() || cancelled_) continue;
    if (waited != nullptr && !*waited) {
      *waited = true;
      sink_(INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
    }
    curl_multi_poll(multi_, nullptr, 0, kPollMilliseconds, nullptr);
  }
}

size_t CurlTransfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  std::string_view line(data, size * count);
  transfer->header_bytes_ += static_cast<DWORD>(line.size());
  if (line.substr(0, 5) == "HTTP/") {
    // The status line of a new response (a redirect or 1xx answer came before it).
    transfer->head_ = ResponseHead{};
    transfer->header_bytes_ = static_cast<DWORD>(line.size());
    size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      std::string rest = Trim(line.substr(space + 1));
      transfer->head_.status = static_cast<DWORD>(std::strtoul(rest.c_str(), nullptr, 10));
      size_t text = rest.find(' ');
      if (text != std::string::npos) transfer->head_.status_text = Trim(rest.substr(text + 1));
    }
    transfer->sink_(INTERNET_STATUS_REQUEST_SENT, nullptr, 0);
    transfer->sink_(INTERNET_STATUS_RECEIVING_RESPONSE, nullptr, 0);
  } else if (Trim(line).empty()) {
    transfer->EndHeaderBlock();
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    transfer->head_.headers.emplace_back(Trim(line.substr(0, colon)),
                                         Trim(line.substr(colon + 1)));
  }
  return size * count;
}

void CurlTransfer::EndHeaderBlock() {
  sink_(INTERNET_STATUS_RESPONSE_RECEIVED, &header_bytes_, sizeof header_bytes_);
  if (head_.status / 100 == 1) return;  // an interim answer; the real one follows
  const std::string* location = head_.Find("Location");
  bool redirect = head_.status == 301 || head_.status == 302 || head_.status == 303 ||
                  head_.status == 307 || head_.status == 308;
  if (follow_redirects_ && redirect && location != nullptr) {
    Notify(INTERNET_STATUS_REDIRECT, Resolve(*location));
    return;
  }
  head_complete_ = true;
}

size_t CurlTransfer::OnBody(char* data, size_t size, size_t count, void* self) {
  static_cast<CurlTransfer*>(self)->body_.append(data, size * count);
  return size * count;
}

curl_socket_t CurlTransfer::OnOpenSocket(void* self, curlsocktype purpose,
                                         curl_sockaddr* address) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  char text[INET6_ADDRSTRLEN] = "";
  const void* raw = nullptr;
  if (address->family == AF_INET) {
    raw = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
  } else if (address->family == AF_INET6) {
    raw = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
  }
  if (raw != nullptr) inet_ntop(address->family, raw, text, sizeof text);
  char* url = nullptr;
  curl_easy_getinfo(transfer->easy_, CURLINFO_EFFECTIVE_URL, &url);
  // libcurl has resolved the name by now; the three steps are reported together.
  transfer->Notify(INTERNET_STATUS_RESOLVING_NAME, HostOf(url));
  transfer->Notify(INTERNET_STATUS_NAME_RESOLVED, text);
  transfer->Notify(INTERNET_STATUS_CONNECTING_TO_SERVER, text);
  transfer->new_connection_ = true;
  return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int CurlTransfer::OnPrerequest(void* self, char* primary_ip, char* local_ip, int primary_port,
                               int local_port) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  if (transfer->new_connection_) {
    transfer->Notify(INTERNET_STATUS_CONNECTED_TO_SERVER, primary_ip);
    transfer->new_connection_ = false;
  }
  transfer->sink_(INTERNET_STATUS_SENDING_REQUEST, nullptr, 0);
  return CURL_PREREQFUNC_OK;
}

CURLcode CurlTransfer::OnSslContext(CURL*, void* ssl_ctx, void* self) {
  AddUserTrust(ssl_ctx, static_cast<CurlTransfer*>(self)->user_trust_);
  return CURLE_OK;
}
