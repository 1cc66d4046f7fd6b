// Shared pieces of the engine tests: a private folder per test, owned strings for
// BSTR arguments, a connection on a fresh database, and an event recorder.
#pragma once

#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/engine/db_connection.h"
#include "dbserver/engine/db_events.h"
#include "platform/com/bstr.h"
#include "testing/test_home.h"

// A BSTR argument that lives until the end of the full expression.
inline BStr B(std::u16string_view text) { return BStr(text); }

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view content);

// Success when `text` is a document that a strict XML 1.0 reader accepts: it parses,
// it is valid UTF-8, and every character in it and every character that a reference
// (&#N; or &#xN;) names is one XML allows (tab, line feed, carriage return, U+0020 to
// U+D7FF, U+E000 to U+FFFD, U+10000 up). Our own reader is more lenient.
testing::AssertionResult IsStrictXml(std::string_view text);

// Counts events and notes whether the connection's data lock was free when each one
// came (another thread must be able to call a locked method from inside the callback).
class EventRecorder : public DBConnectionEvents {
 public:
  // Set it as the sink of `connection`, which must outlive the recorder.
  explicit EventRecorder(CDBConnection* connection) : connection_(connection) {}
  ~EventRecorder();
  void DatabaseChanged() override;
  void DatabaseLogoutNow() override;

  std::atomic<int> changed{0};
  std::atomic<int> logout{0};
  std::atomic<int> fired_with_lock_held{0};

 private:
  void CheckLockIsFree();
  CDBConnection* connection_;
  std::vector<std::thread> probes_;
};

// A fresh folder per test, removed afterwards; no file step is left failing.
class EngineTest : public ::testing::Test {
 protected:
  void TearDown() override;

  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  // Creates a database at PathOf(name) under `master` and returns it open.
  void CreateDatabase(CDBConnection& connection, const std::string& name,
                      std::u16string_view master = u"secret");

  TestFolder test_folder_{"tkengine"};
  const std::string folder_ = test_folder_.path();
};
