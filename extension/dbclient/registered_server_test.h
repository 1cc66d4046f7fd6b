// The fixture of tests that talk to a real TKDBSvr: the server (TKDBSVR_PATH, which the
// test's target defines) registered in the test's own home, reached through the local
// activator with the database proxies, and every server it started killed at the end, so
// that none outlives the home.
#pragma once

#include <gtest/gtest.h>

#include "dbserver/server/db_proxies.h"
#include "extension/dbclient/session_test_support.h"
#include "platform/rpc/local_server.h"
#include "testing/server_processes.h"

class RegisteredServerTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_EQ(RunServerToEnd(TKDBSVR_PATH, "/RegServer"), 0);
    InstallLocalServerActivator();
    RegisterDatabaseProxies();
  }
  void TearDown() override {
    SetLocalServerActivator(nullptr);
    KillServerChildren(TKDBSVR_PATH);
  }
};
