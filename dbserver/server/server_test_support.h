// Shared pieces of the server tests: a private TAVISKO_HOME and database folder per
// test, BSTR and VARIANT arguments, an event sink, and a trace recorder.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/server/db_interfaces.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"
#include "testing/test_home.h"

// A BSTR argument that lives until the end of the full expression.
inline BStr B(std::u16string_view text) { return BStr(text); }
inline BStr B8(const std::string& text) { return BStr::FromUtf8(text); }

// Arguments for Invoke, in declaration order (Call reverses them). The VARIANTs
// borrow what they point at.
VARIANT BstrArg(BSTR text);
VARIANT ByRef(VARTYPE type, void* storage);
HRESULT Call(IDispatch* object, DISPID dispid, std::vector<VARIANT> arguments);

// A test with a TAVISKO_HOME of its own and a folder for its databases, both removed
// after the test's TearDown (so a fixture can end the servers it started first).
class ServerTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  TestHome test_home_;
  TestFolder test_folder_{"tkdbserver-db"};
  const std::string home_ = test_home_.path();
  const std::string folder_ = test_folder_.path();
};

// An _IDBConnectionEvents sink that records the DISPIDs it is called with and then
// runs `on_event` (when set), whose result Invoke returns.
class RecordingSink final : public ComObject<_IDBConnectionEvents> {
 public:
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                 UINT*) override;

  int Count(DISPID id) const;

  std::vector<DISPID> calls;
  std::function<HRESULT(DISPID)> on_event;
};

// Collects trace lines while it lives.
class TraceRecorder {
 public:
  TraceRecorder();
  ~TraceRecorder();
  // Lines that begin with `prefix`.
  std::vector<std::string> LinesStartingWith(std::string_view prefix) const;
};
