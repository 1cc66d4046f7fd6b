// Putting a stored value back into the page's field. A text input takes the stored text
// whatever it is (empty text empties it). A check box, radio button or select option is
// set by "-1" and cleared by "0"; any other stored text leaves it as it is. A setter
// that fails is ignored.
#pragma once

#include <string_view>

#include "extension/forms/form_fields.h"

void FillField(const FormField& field, std::string_view stored);
