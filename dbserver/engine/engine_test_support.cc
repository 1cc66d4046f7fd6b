/*
 * Gives the engine tests their file helpers, a strict XML check, a recorder of database events and
 * the step that makes an open database. IsStrictXml first lets the lenient parser and the UTF-8
 * check pass the text, then reads it by hand, once for its characters and once for its references.
 * The recorder answers an event by starting a thread that calls the connection back, and keeps
 * those threads until its destructor joins them.
 */
#include "dbserver/engine/engine_test_support.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/base/file.h"
#include "platform/base/text.h"
#include "platform/xml/xml_document.h"

namespace {

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// The code point of the valid UTF-8 sequence at `text[*at]`; moves `*at` past it.
char32_t NextCodePoint(std::string_view text, size_t* at) {
  const unsigned char lead = static_cast<unsigned char>(text[(*at)++]);
  // The lead byte tells how many bytes follow, and the mask keeps its payload bits: 0xC3 0xA9
  // gives 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 = 0xE9.
  const int more = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
  char32_t c = more == 0 ? lead : lead & (0x3F >> more);
  for (int i = 0; i < more; ++i) c = (c << 6) | (static_cast<unsigned char>(text[(*at)++]) & 0x3F);
  return c;
}

}  // namespace

testing::AssertionResult IsStrictXml(std::string_view text) {
  XmlDocument parsed;
  if (parsed.LoadText(text) != XmlLoadResult::kLoaded) return testing::AssertionFailure() << "does not parse";
  // NextCodePoint reads continuation bytes without a bounds check, so this must come before the
  // loop below.
  if (!IsValidUtf8(text)) return testing::AssertionFailure() << "is not UTF-8";
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    if (char32_t c = NextCodePoint(text, &at); !IsXmlCharacter(c))
      return testing::AssertionFailure() << "holds U+" << std::hex << static_cast<uint32_t>(c) << " at " << std::dec << start;
  }
  for (size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
    const size_t digits = at + (hex ? 3 : 2);
    const size_t end = text.find(';', digits);
    // A reference without a ";" gives an empty number and fails below.
    const std::string number(text.substr(digits, end == std::string_view::npos ? 0 : end - digits));
    char* stop = nullptr;
    const unsigned long c = std::strtoul(number.c_str(), &stop, hex ? 16 : 10);
    if (number.empty() || *stop != '\0' || c > 0x10FFFF || !IsXmlCharacter(static_cast<char32_t>(c)))
      return testing::AssertionFailure() << "holds the reference " << text.substr(at, end - at + 1) << " at " << at;
  }
  return testing::AssertionSuccess();
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

EventRecorder::~EventRecorder() {
  for (std::thread& probe : probes_) probe.join();
}

void EventRecorder::CheckLockIsFree() {
  // GetDBName takes the data lock. Run it on another thread: if the firing thread
  // holds the lock, the call cannot finish while this callback waits. It finishes
  // later, once the operation releases the lock; the destructor joins it.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  // The shared pointer keeps the promise alive for a probe that outlasts a timed-out callback.
  probes_.emplace_back([this, done] {
    BStr name;
    connection_->GetDBName(name.Receive());
    done->set_value();
  });
  // Giving up after two seconds lets the operation go on and release its lock.
  if (finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready) ++fired_with_lock_held;
}

void EventRecorder::DatabaseChanged() {
  CheckLockIsFree();
  ++changed;
}

void EventRecorder::DatabaseLogoutNow() {
  CheckLockIsFree();
  ++logout;
}

void EngineTest::TearDown() { FailFileStepForTesting(0); }

void EngineTest::CreateDatabase(CDBConnection& connection, const std::string& name,
                                std::u16string_view master) {
  DWORD error_info = 0;
  BStr location = BStr::FromUtf8(PathOf(name));
  // A failed ASSERT leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  ASSERT_EQ(connection.Create(location.Get(), B(master).Get(), &error_info), S_OK);
  ASSERT_EQ(connection.Connect(location.Get(), B(master).Get()), S_OK);
}
