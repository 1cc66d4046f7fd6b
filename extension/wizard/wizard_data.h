// What the create-database wizard asks beyond the owner, the password and the location:
// the Options page's two choices and the details of the Address and Cards pages. The
// pages show and store their fields here, so what was typed survives Back and Next.
#pragma once

#include <string>

struct WizardData {
  bool add_common = false;    // "Add some commonly used information ..."
  bool add_examples = false;  // "Add some example information ..."
  std::string address_line;
  std::string city;
  std::string zip_code;
  std::string email;
  std::string area_code;
  std::string phone_number;
  std::string debit_card_number;
  std::string debit_card_expiration;
  std::string credit_card_number;
  std::string credit_card_expiration;
  // The user agreed on the Location page to replace the database file found there; it
  // is moved aside only when the new database is really created.
  bool replace_existing = false;
};
