// The items a new database starts with: the details the user entered, or the example
// data, as key paths and values in the order they are written.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "extension/wizard/wizard_data.h"

using StarterItem = std::pair<std::string, std::string>;  // key path, value

// With add_common, each entered detail that is not empty (a phone only with both its
// area code and number, a card's expiration note only with its number); otherwise,
// with add_examples, the fixed examples; else nothing.
std::vector<StarterItem> StarterData(const WizardData& data);
