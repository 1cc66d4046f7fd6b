/*
 * Turns an address into a normalised key, hashes the key into a file name and keeps one record in
 * that file: four text lines (magic, key, status, content type), then the raw body. CacheStore and
 * CacheLookup both go through CacheKey and CacheFile, so different spellings of an address meet at
 * the same file. Nothing is kept in memory between calls.
 */
#include "platform/inet/inet_cache.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/base/user_state.h"

namespace {

// A file with another first line counts as a miss, so a change of the record layout should change
// this text too.
constexpr std::string_view kMagic = "TKCACHE 1";

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Gives a curl string to a std::string and frees it; "" when curl had none.
std::string Take(char* text) {
  std::string result = text != nullptr ? text : "";
  curl_free(text);
  return result;
}

// FNV-1a, 64 bits: file names only need to spread; the file holds the address to
// tell a collision from a hit.
std::string HashName(std::string_view key) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : key) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  // 64 bits make 16 hex digits, plus the terminating null.
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return name;
}

std::string CacheFile(std::string_view key) {
  return JoinPath(UserStateFolder(UserState::kCache), HashName(key));
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string CacheKey(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  std::string text(url);
  // Unknown schemes are accepted, and dot segments stay as written, so /a/../b and /b have
  // different keys.
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, text.c_str(),
                              CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
    return text;
  }
  char* host = nullptr;
  if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK) {
    std::string lower = Take(host);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    curl_url_set(handle.get(), CURLUPART_HOST, lower.c_str(), 0);
  }
  curl_url_set(handle.get(), CURLUPART_FRAGMENT, nullptr, 0);
  char* normal = nullptr;
  // Drops :80 from an http address but keeps :8080.
  if (curl_url_get(handle.get(), CURLUPART_URL, &normal, CURLU_NO_DEFAULT_PORT) != CURLUE_OK) {
    return text;
  }
  return Take(normal);
}

bool CacheStore(std::string_view url, std::string_view bytes, std::string_view content_type,
                DWORD status) {
  std::string key = CacheKey(url);
  // Lookup finds the fields by counting lines, so a break inside one would push its rest into the
  // next field or the body.
  if (HasLineBreak(key) || HasLineBreak(content_type)) return false;
  if (CreatePrivateFolders(UserStateFolder(UserState::kCache)) != ERROR_SUCCESS) return false;
  std::string head = std::string(kMagic) + "\n" + key + "\n" + std::to_string(status) + "\n" +
                     std::string(content_type) + "\n";
  AtomicFileWriter writer(CacheFile(key));
  return writer.Open() == ERROR_SUCCESS &&
         writer.Write(head.data(), head.size()) == ERROR_SUCCESS &&
         writer.Write(bytes.data(), bytes.size()) == ERROR_SUCCESS &&
         writer.Commit() == ERROR_SUCCESS;
}

std::optional<CachedResponse> CacheLookup(std::string_view url) {
  std::string key = CacheKey(url);
  std::ifstream in(CacheFile(key), std::ios::binary);
  std::string magic, status;
  CachedResponse response;
  // A missing file already fails the first getline. The comparison with key turns a hash collision
  // into a miss.
  if (!std::getline(in, magic) || magic != kMagic || !std::getline(in, response.url) ||
      response.url != key || !std::getline(in, status) ||
      !std::getline(in, response.content_type)) {
    return std::nullopt;
  }
  char* end = nullptr;
  response.status = static_cast<DWORD>(std::strtoul(status.c_str(), &end, 10));
  // strtoul stops at the first non-digit, so "20x" is refused here; an empty line needs its own
  // check because end then points at the null.
  if (status.empty() || *end != '\0') return std::nullopt;
  response.body.assign(std::istreambuf_iterator<char>(in), {});
  return response;
}
