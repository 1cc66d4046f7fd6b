// Internet sessions over libcurl: sessions, HTTP requests, URL cracking and the per-user
// cache, with the original platform's names, single-byte "A" forms (text in UTF-8) and
// constant values. Everything is synchronous: a call returns when its work is done.
//
// Handles. HINTERNET is an opaque pointer type whose values are keys of a table; a
// closed or made-up handle is never dereferenced and calls fail with
// ERROR_INVALID_HANDLE. Values are not reused. A handle of the wrong kind (reading a
// session) fails with ERROR_INTERNET_INCORRECT_HANDLE_TYPE.
//
// Threads. Any thread may use any handle; one request handle is read by one thread at a
// time. InternetCloseHandle may be called from another thread while a transfer on the
// handle (or on a handle below it) is in progress: that transfer fails at once with
// ERROR_INTERNET_OPERATION_CANCELLED. Closing a handle closes the handles opened through
// it (a session's connections and requests) first.
//
// Errors. Functions fail as the original does (FALSE or NULL, the reason in
// GetLastError). Transfer failures map libcurl's errors to the ERROR_INTERNET_* codes.
//
// Choices where the original leaves room or where this system is simpler:
// - A normal session always asks the network (INTERNET_FLAG_RELOAD changes nothing) and
//   stores every GET answered with a 2xx status and read to the end in the per-user cache
//   (unless INTERNET_FLAG_NO_CACHE_WRITE). A cache-only session (INTERNET_FLAG_FROM_CACHE,
//   the offline flag), or a request with that flag, answers GET and HEAD from the cache
//   and fails with ERROR_FILE_NOT_FOUND for an address the cache does not hold.
// - InternetReadFile fills the buffer: it returns fewer bytes than asked only at the end.
// - Redirects are followed (up to 20) unless INTERNET_FLAG_NO_AUTO_REDIRECT; header
//   queries answer for the last response.
// - Connections are kept alive per session and reused by later requests of the session.
// - Status callbacks are made on the thread doing the work, whatever the context value.
//   Opening a request reports HANDLE_CREATED, then (for a new connection) RESOLVING_NAME
//   to CONNECTED_TO_SERVER, then SENDING_REQUEST to RESPONSE_RECEIVED for every answer
//   (with REDIRECT between them) and REQUEST_COMPLETE; a kept-alive connection skips the
//   connection steps. A read that has to wait reports RECEIVING_RESPONSE before waiting
//   and RESPONSE_RECEIVED after. HANDLE_CLOSING comes from the closing thread.
// - https checks the server's certificate and name against the system's authorities
//   and the certificates in the user's trust file (user_trust.h); a refused certificate
//   fails the open with ERROR_INTERNET_INVALID_CA before the request is sent. The check
//   cannot be turned off.
// - INTERNET_FLAG_ASYNC is not supported (ERROR_INVALID_PARAMETER).
// - InternetCrackUrlA copies components into the caller's buffers only; a component
//   asked for with a null pointer fails with ERROR_INVALID_PARAMETER. When the extra
//   information is not asked for, the path includes it.
#pragma once

#include <cstdint>

#include "platform/base/basic_types.h"
#include "platform/base/hresult.h"
#include "platform/base/last_error.h"

struct InternetHandleTag;
using HINTERNET = InternetHandleTag*;
using INTERNET_PORT = WORD;

// ---- Sessions ----
constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;  // the system's proxy settings
constexpr DWORD INTERNET_OPEN_TYPE_DIRECT = 1;
constexpr DWORD INTERNET_OPEN_TYPE_PROXY = 3;

constexpr DWORD INTERNET_FLAG_RELOAD = 0x80000000;
constexpr DWORD INTERNET_FLAG_ASYNC = 0x10000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD INTERNET_FLAG_DONT_CACHE = INTERNET_FLAG_NO_CACHE_WRITE;
constexpr DWORD INTERNET_FLAG_FROM_CACHE = 0x01000000;
constexpr DWORD INTERNET_FLAG_OFFLINE = INTERNET_FLAG_FROM_CACHE;
constexpr DWORD INTERNET_FLAG_SECURE = 0x00800000;
constexpr DWORD INTERNET_FLAG_KEEP_CONNECTION = 0x00400000;
constexpr DWORD INTERNET_FLAG_NO_AUTO_REDIRECT = 0x00200000;
constexpr DWORD INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100;
constexpr DWORD INTERNET_FLAG_NO_UI = 0x00000200;

// lpszAgent may be null. For INTERNET_OPEN_TYPE_PROXY, lpszProxy is "host:port" and
// lpszProxyBypass a list of hosts separated by ";" or spaces.
HINTERNET InternetOpenA(LPCSTR lpszAgent, DWORD dwAccessType, LPCSTR lpszProxy,
                        LPCSTR lpszProxyBypass, DWORD dwFlags);

// Closes the handle and those opened through it, each with INTERNET_STATUS_HANDLE_CLOSING.
BOOL InternetCloseHandle(HINTERNET hInternet);

// ---- Status callbacks ----
using INTERNET_STATUS_CALLBACK = void(CALLBACK*)(HINTERNET hInternet, DWORD_PTR dwContext,
                                                 DWORD dwInternetStatus,
                                                 LPVOID lpvStatusInformation,
                                                 DWORD dwStatusInformationLength);
inline const INTERNET_STATUS_CALLBACK INTERNET_INVALID_STATUS_CALLBACK =
    reinterpret_cast<INTERNET_STATUS_CALLBACK>(intptr_t{-1});

// Status codes and what lpvStatusInformation points at.
constexpr DWORD INTERNET_STATUS_RESOLVING_NAME = 10;        // the host name (text)
constexpr DWORD INTERNET_STATUS_NAME_RESOLVED = 11;         // the address (text)
constexpr DWORD INTERNET_STATUS_CONNECTING_TO_SERVER = 20;  // the address (text)
constexpr DWORD INTERNET_STATUS_CONNECTED_TO_SERVER = 21;   // the address (text)
constexpr DWORD INTERNET_STATUS_SENDING_REQUEST = 30;       // nothing
constexpr DWORD INTERNET_STATUS_REQUEST_SENT = 31;          // nothing
constexpr DWORD INTERNET_STATUS_RECEIVING_RESPONSE = 40;    // nothing
constexpr DWORD INTERNET_STATUS_RESPONSE_RECEIVED = 41;     // DWORD: bytes received
constexpr DWORD INTERNET_STATUS_HANDLE_CREATED = 60;        // INTERNET_ASYNC_RESULT
constexpr DWORD INTERNET_STATUS_HANDLE_CLOSING = 70;        // HINTERNET: the handle
constexpr DWORD INTERNET_STATUS_REQUEST_COMPLETE = 100;     // INTERNET_ASYNC_RESULT
constexpr DWORD INTERNET_STATUS_REDIRECT = 110;             // the new address (text)

struct INTERNET_ASYNC_RESULT {
  DWORD_PTR dwResult;  // the new handle, or TRUE/FALSE
  DWORD dwError;
};

// Sets the callback of one handle; handles opened through it later inherit it. Returns
// the previous callback (NULL when none), or INTERNET_INVALID_STATUS_CALLBACK for a bad
// handle. NULL removes the callback.
INTERNET_STATUS_CALLBACK InternetSetStatusCallbackA(HINTERNET hInternet,
                                                    INTERNET_STATUS_CALLBACK lpfnInternetCallback);

// ---- Opening an address ----
// Sends a GET for an http or https address with lpszHeaders (lines separated by CR LF;
// dwHeadersLength may be (DWORD)-1 for a terminated text) and returns once the response
// headers are in, whatever the status. Fails with ERROR_INTERNET_UNRECOGNIZED_SCHEME for
// other schemes.
HINTERNET InternetOpenUrlA(HINTERNET hInternet, LPCSTR lpszUrl, LPCSTR lpszHeaders,
                           DWORD dwHeadersLength, DWORD dwFlags, DWORD_PTR dwContext);

// Blocks until the buffer is full or the body ends; TRUE with 0 bytes at the end.
BOOL InternetReadFile(HINTERNET hFile, LPVOID lpBuffer, DWORD dwNumberOfBytesToRead,
                      LPDWORD lpdwNumberOfBytesRead);

// ---- HTTP requests ----
constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;  // the scheme's default port
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD INTERNET_SERVICE_HTTP = 3;

// Makes no connection yet; only INTERNET_SERVICE_HTTP is served.
HINTERNET InternetConnectA(HINTERNET hInternet, LPCSTR lpszServerName, INTERNET_PORT nServerPort,
                           LPCSTR lpszUserName, LPCSTR lpszPassword, DWORD dwService,
                           DWORD dwFlags, DWORD_PTR dwContext);

// lpszVerb NULL is "GET"; lpszObjectName NULL is "/"; lpszVersion "HTTP/1.0" or NULL
// (HTTP/1.1); lpszAcceptTypes a NULL-terminated list or NULL. INTERNET_FLAG_SECURE
// makes it https.
HINTERNET HttpOpenRequestA(HINTERNET hConnect, LPCSTR lpszVerb, LPCSTR lpszObjectName,
                           LPCSTR lpszVersion, LPCSTR lpszReferrer, LPCSTR* lplpszAcceptTypes,
                           DWORD dwFlags, DWORD_PTR dwContext);

constexpr DWORD HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
constexpr DWORD HTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

// Header lines "Name: value" separated by CR, LF or both. With REPLACE an existing
// header of that name is replaced (an empty value removes it); with ADD_IF_NEW an
// existing one fails with ERROR_HTTP_HEADER_ALREADY_EXISTS; otherwise it is added.
BOOL HttpAddRequestHeadersA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                            DWORD dwModifiers);

// Sends the request with the added headers, these further headers and the optional
// body; returns once the response headers are in, whatever the status.
BOOL HttpSendRequestA(HINTERNET hRequest, LPCSTR lpszHeaders, DWORD dwHeadersLength,
                      LPVOID lpOptional, DWORD dwOptionalLength);

constexpr DWORD HTTP_QUERY_CONTENT_TYPE = 1;
constexpr DWORD HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr DWORD HTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD HTTP_QUERY_STATUS_TEXT = 20;
constexpr DWORD HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// Text: copied with a terminator, *lpdwBufferLength then the length without it; a
// buffer too small fails with ERROR_INSUFFICIENT_BUFFER (122) and *lpdwBufferLength the
// size needed. With HTTP_QUERY_FLAG_NUMBER the buffer is a DWORD. A header the
// response lacks fails with ERROR_HTTP_HEADER_NOT_FOUND. lpdwIndex is not used.
BOOL HttpQueryInfoA(HINTERNET hRequest, DWORD dwInfoLevel, LPVOID lpBuffer,
                    LPDWORD lpdwBufferLength, LPDWORD lpdwIndex);

// ---- URL cracking ----
enum INTERNET_SCHEME : int {
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_FTP = 1,
  INTERNET_SCHEME_GOPHER = 2,
  INTERNET_SCHEME_HTTP = 3,
  INTERNET_SCHEME_HTTPS = 4,
  INTERNET_SCHEME_FILE = 5,
  INTERNET_SCHEME_NEWS = 6,
  INTERNET_SCHEME_MAILTO = 7,
};

// For each component: a buffer with its size in dwXxxLength (terminator included)
// receives it, and dwXxxLength is then its length; a length of 0 leaves it out.
struct URL_COMPONENTSA {
  DWORD dwStructSize;  // sizeof(URL_COMPONENTSA)
  LPSTR lpszScheme;
  DWORD dwSchemeLength;
  INTERNET_SCHEME nScheme;
  LPSTR lpszHostName;
  DWORD dwHostNameLength;
  INTERNET_PORT nPort;  // explicit, else the scheme's default (0 when it has none)
  LPSTR lpszUserName;
  DWORD dwUserNameLength;
  LPSTR lpszPassword;
  DWORD dwPasswordLength;
  LPSTR lpszUrlPath;
  DWORD dwUrlPathLength;
  LPSTR lpszExtraInfo;  // "?query#fragment"
  DWORD dwExtraInfoLength;
};
using LPURL_COMPONENTSA = URL_COMPONENTSA*;

// dwUrlLength 0: lpszUrl is terminated. dwFlags must be 0. Fails with
// ERROR_INTERNET_INVALID_URL for what is no URL, and ERROR_INSUFFICIENT_BUFFER (122)
// when a component does not fit its buffer (its length then the size needed).
BOOL InternetCrackUrlA(LPCSTR lpszUrl, DWORD dwUrlLength, DWORD dwFlags,
                       LPURL_COMPONENTSA lpUrlComponents);

// ---- Error codes ----
constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_HTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_HTTP_INVALID_HEADER = 12153;
constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
constexpr DWORD ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
