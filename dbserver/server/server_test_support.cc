/*
 * Supplies tests with Invoke arguments, a recorder of events and a recorder of trace lines. The
 * trace hook is a plain function, so its lines go into one file-level vector that lasts as long as
 * the TraceRecorder. For that reason one recorder may live at a time.
 */
#include "dbserver/server/server_test_support.h"

#include <algorithm>

#include "platform/base/trace.h"

namespace {
std::vector<std::string>* recorded_lines = nullptr;
void RecordLine(const char* line) { recorded_lines->emplace_back(line); }
}  // namespace

VARIANT BstrArg(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

VARIANT ByRef(VARTYPE type, void* storage) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BYREF | type;
  // The by-reference pointers share one union, so this member carries the address whatever the
  // type is.
  v.pbstrVal = static_cast<BSTR*>(storage);
  return v;
}

HRESULT Call(IDispatch* object, DISPID dispid, std::vector<VARIANT> arguments) {
  DispatchArguments params;
  for (const VARIANT& arg : arguments) params.AddBorrowed(arg);
  return object->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params.Get(), nullptr, nullptr,
                        nullptr);
}

HRESULT RecordingSink::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                              EXCEPINFO*, UINT*) {
  // Events come as method calls without arguments.
  EXPECT_EQ(riid, IID_NULL);
  EXPECT_EQ(flags, DISPATCH_METHOD);
  EXPECT_TRUE(params == nullptr || params->cArgs == 0);
  // Recorded before on_event runs, so the callback already finds this event in calls.
  calls.push_back(id);
  return on_event ? on_event(id) : S_OK;
}

int RecordingSink::Count(DISPID id) const { return static_cast<int>(std::count(calls.begin(), calls.end(), id)); }

TraceRecorder::TraceRecorder() {
  recorded_lines = new std::vector<std::string>;
  SetTraceHook(&RecordLine);
}

TraceRecorder::~TraceRecorder() {
  // Unhooks first, since RecordLine writes through the vector unchecked.
  SetTraceHook(nullptr);
  delete recorded_lines;
  recorded_lines = nullptr;
}

std::vector<std::string> TraceRecorder::LinesStartingWith(std::string_view prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : *recorded_lines) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}
