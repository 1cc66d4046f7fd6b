// The session and connection handles: what InternetOpenA and InternetConnectA record
// for the requests opened through them.
#pragma once

#include <memory>
#include <string>

#include "platform/inet/connection_pool.h"
#include "platform/inet/internet_handles.h"

class InternetSession : public InternetObject {
 public:
  static constexpr Kind kKind = Kind::kSession;

  explicit InternetSession(DWORD flags) : InternetObject(kKind, nullptr, 0, nullptr), flags(flags) {}

  std::string agent;
  DWORD access_type = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  std::string proxy_bypass;
  const DWORD flags;
  // Shared with the session's transfers, which may outlive the session handle.
  const std::shared_ptr<ConnectionPool> pool = std::make_shared<ConnectionPool>();

  bool cache_only() const { return (flags & INTERNET_FLAG_FROM_CACHE) != 0; }
};

class InternetConnection : public InternetObject {
 public:
  static constexpr Kind kKind = Kind::kConnect;

  InternetConnection(std::shared_ptr<InternetSession> session, DWORD_PTR context)
      : InternetObject(kKind, session->handle(), context, session->callback()),
        session(std::move(session)) {}

  const std::shared_ptr<InternetSession> session;
  std::string server;
  INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
  std::string user;
  std::string password;
};
