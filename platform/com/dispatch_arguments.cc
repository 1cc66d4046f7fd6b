#include "platform/com/dispatch.h"

DispatchArguments::~DispatchArguments() {
  for (size_t i = 0; i < values_.size(); ++i) {
    if (owned_[i]) VariantClear(&values_[i]);
  }
}

void DispatchArguments::MakeRoom() {
  // Taken before a value is, so that a failing allocation leaves its owner holding it;
  // in steps, since calls add their arguments one by one.
  if (values_.size() < values_.capacity()) return;
  size_t room = values_.empty() ? 4 : 2 * values_.size();
  values_.reserve(room);
  owned_.reserve(room);
}

DispatchArguments& DispatchArguments::Add(Variant value) {
  MakeRoom();
  values_.insert(values_.begin(), value.Detach());
  owned_.insert(owned_.begin(), true);
  return *this;
}

DispatchArguments& DispatchArguments::AddBorrowed(const VARIANT& value) {
  MakeRoom();
  values_.insert(values_.begin(), value);
  owned_.insert(owned_.begin(), false);
  return *this;
}

DispatchArguments& DispatchArguments::NamePropertyPut() {
  named_put_ = !values_.empty();
  return *this;
}

DISPPARAMS* DispatchArguments::Get() {
  params_.rgvarg = values_.empty() ? nullptr : values_.data();
  params_.cArgs = Count();
  params_.rgdispidNamedArgs = named_put_ ? &put_name_ : nullptr;
  params_.cNamedArgs = named_put_ ? 1 : 0;
  return &params_;
}
