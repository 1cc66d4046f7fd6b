// The arguments of one IDispatch::Invoke, added first parameter first and handed out as
// DISPPARAMS wants them, last parameter first:
//
//   DispatchArguments args;
//   args.Add(Variant("name")).AddReference(&count);
//   object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, args.Get(), ...);
//
// The builder owns the values given to Add and frees them when it goes; borrowed values
// and the storage of by-reference arguments stay their owners'. One thread at a time.
#pragma once

#include <vector>

#include "platform/com/dispatch.h"

class DispatchArguments {
 public:
  DispatchArguments() = default;
  DispatchArguments(const DispatchArguments&) = delete;
  DispatchArguments& operator=(const DispatchArguments&) = delete;
  ~DispatchArguments();

  // The next argument, which the builder now owns.
  DispatchArguments& Add(Variant value);
  // The next argument as it stands, shallow: the builder never frees what it holds (a
  // string or an interface pointer lent for the call), which must outlive the call.
  DispatchArguments& AddBorrowed(const VARIANT& value);
  // The next argument by reference to the caller's storage (see ReferenceTo), which
  // the callee may replace.
  template <class T>
  DispatchArguments& AddReference(T* storage) {
    return AddBorrowed(ReferenceTo(storage));
  }
  // Makes these a property put's arguments: the last argument, the value, is named
  // DISPID_PROPERTYPUT. Without an argument there is nothing to name and nothing changes.
  DispatchArguments& NamePropertyPut();

  UINT Count() const { return static_cast<UINT>(values_.size()); }
  // The arguments for Invoke, last first, with the put's name when there is one. Valid
  // until the builder changes or goes; the callee may write the by-reference targets
  // and, as Invoke allows, the values themselves, which the builder frees.
  DISPPARAMS* Get();

 private:
  void MakeRoom();

  std::vector<VARIANT> values_;  // last argument first
  std::vector<bool> owned_;      // beside values_
  bool named_put_ = false;
  DISPID put_name_ = DISPID_PROPERTYPUT;
  DISPPARAMS params_{};
};
