/*
 * Drives ShellExecuteA through its outcomes: accepted by a handler, recorded by default, and
 * refused. A request with a usable verb and address goes to the handler given to
 * SetShellOpenHandler, if there is one; what it declines, or what finds no handler, shows up in
 * RecordedShellOpens. Handler and record outlast a single call, so the fixture resets them between
 * tests.
 */
#include "platform/win/shell/shell_open.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The returned handle is really a number: above 32 means success, so 33 passes and 32 does not.
bool Succeeded(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result) > 32; }
INT_PTR Code(HINSTANCE result) { return reinterpret_cast<INT_PTR>(result); }

class ShellOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::unsetenv("TAVISKO_DESKTOP_OPEN");
    ClearRecordedShellOpens();
  }
  void TearDown() override {
    // Handlers set by the tests capture locals by reference, so one left installed would reach
    // into a finished test's stack frame.
    SetShellOpenHandler({});
    ClearRecordedShellOpens();
  }
};

TEST_F(ShellOpenTest, HandlerTakesTheAddresses) {
  std::vector<std::string> opened;
  SetShellOpenHandler([&](const std::string& address) {
    opened.push_back(address);
    return address.rfind("http", 0) == 0;  // declines anything else
  });
  EXPECT_TRUE(Succeeded(ShellExecuteA(nullptr, "open", "http://orvane.example/tavisko/support.html",
                                      nullptr, nullptr, 1)));
  EXPECT_TRUE(Succeeded(ShellExecuteA(nullptr, nullptr, "https://orvane.example/download",
                                      nullptr, nullptr, 1)));
  EXPECT_TRUE(Succeeded(ShellExecuteA(nullptr, "Open", "/tmp/page.html", nullptr, nullptr, 1)));
  EXPECT_EQ(opened, (std::vector<std::string>{"http://orvane.example/tavisko/support.html",
                                              "https://orvane.example/download",
                                              "/tmp/page.html"}));
  // What the handler declined falls back to the default: recorded.
  EXPECT_EQ(RecordedShellOpens(), std::vector<std::string>{"/tmp/page.html"});
}

TEST_F(ShellOpenTest, WithoutHandlerAddressesAreRecordedInOrder) {
  EXPECT_TRUE(Succeeded(ShellExecuteA(nullptr, "open", "http://a.example/", nullptr, nullptr, 1)));
  EXPECT_TRUE(Succeeded(ShellExecuteA(nullptr, nullptr, "-x; rm -rf ~", nullptr, nullptr, 1)));
  EXPECT_EQ(RecordedShellOpens(), (std::vector<std::string>{"http://a.example/", "-x; rm -rf ~"}));
}

TEST_F(ShellOpenTest, Failures) {
  bool called = false;
  // The assignment yields true, so this handler would accept any address; a failure code therefore
  // means the call was refused before reaching it.
  SetShellOpenHandler([&](const std::string&) { return called = true; });
  struct Case {
    const char* verb;
    const char* file;
    INT_PTR code;
  };
  for (const Case& c : {Case{"edit", "http://a.example/", SE_ERR_NOASSOC},
                        Case{"print", "/tmp/x.txt", SE_ERR_NOASSOC},
                        Case{"open", "", SE_ERR_FNF}, Case{"open", nullptr, SE_ERR_FNF}}) {
    SCOPED_TRACE(std::string(c.verb) + " " + (c.file ? c.file : "(null)"));
    EXPECT_EQ(Code(ShellExecuteA(nullptr, c.verb, c.file, nullptr, nullptr, 1)), c.code);
  }
  EXPECT_FALSE(called);
  EXPECT_TRUE(RecordedShellOpens().empty());
}

}  // namespace
