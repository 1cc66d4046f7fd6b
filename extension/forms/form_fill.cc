/*
 * Writes a stored text back into the element that a FormField refers to, choosing the setter by
 * the field's kind.
 */
#include "extension/forms/form_fill.h"

#include <optional>

#include "platform/com/bstr.h"

namespace {

// Only the two exact texts count; "1" or an empty text gives nothing, and the callers then leave
// the element alone.
std::optional<VARIANT_BOOL> StoredState(std::string_view stored) {
  if (stored == "-1") return VARIANT_TRUE;
  if (stored == "0") return VARIANT_FALSE;
  return std::nullopt;
}

}  // namespace

void FillField(const FormField& field, std::string_view stored) {
  switch (field.kind) {
    case FormField::Kind::kText:
      if (field.text) field.text->put_value(BStr::FromUtf8(stored).Get());
      break;
    case FormField::Kind::kOptionButton:
      if (std::optional<VARIANT_BOOL> state = StoredState(stored); state && field.button) field.button->put_status(*state);
      break;
    case FormField::Kind::kOption:
      if (std::optional<VARIANT_BOOL> state = StoredState(stored); state && field.option) field.option->put_selected(*state);
      break;
  }
}
