#include "dbserver/engine/engine_test_support.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/base/file.h"
#include "platform/base/text.h"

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
  probes_.emplace_back([this, done] {
    BStr name;
    connection_->GetDBName(name.Receive());
    done->set_value();
  });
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

void EngineTest::SetUp() {
  char pattern[] = "/tmp/tkengine.XXXXXX";
  folder_ = mkdtemp(pattern);
}

void EngineTest::TearDown() {
  FailFileStepForTesting(0);
  std::filesystem::remove_all(folder_);
}

void EngineTest::CreateDatabase(CDBConnection& connection, const std::string& name,
                                std::u16string_view master) {
  DWORD error_info = 0;
  BStr location = BStr::FromUtf8(PathOf(name));
  ASSERT_EQ(connection.Create(location.Get(), B(master).Get(), &error_info), S_OK);
  ASSERT_EQ(connection.Connect(location.Get(), B(master).Get()), S_OK);
}
