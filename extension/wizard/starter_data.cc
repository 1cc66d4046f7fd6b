/*
 * Picks one of two builders for a new database's first entries: one turns the wizard's fields into
 * items and skips the blank ones, the other returns a fixed list. Both write to the same key
 * paths, and the order of the calls or list entries is the order of the result.
 */
#include "extension/wizard/starter_data.h"

namespace {

constexpr char kHome[] = "Userdata/My Adresses/Home/";
// A key of this name holds the notes of the folder it is in.
constexpr char kNotes[] = "~DETAILS~";
constexpr char kExpirationNote[] = "The exiration date is: ";

// The number decides for both items: without it the expiration is dropped too, so no card folder
// gets a note alone.
void AddCard(std::vector<StarterItem>& items, const std::string& folder, const std::string& number,
             const std::string& expiration) {
  if (number.empty()) return;
  items.emplace_back(folder + "CC#", number);
  if (!expiration.empty()) items.emplace_back(folder + kNotes, kExpirationNote + expiration);
}

std::vector<StarterItem> EnteredData(const WizardData& data) {
  std::vector<StarterItem> items;
  const std::string home = kHome;
  auto add = [&](const char* name, const std::string& value) {
    if (!value.empty()) items.emplace_back(home + name, value);
  };
  add("Address Line #1", data.address_line);
  add("City", data.city);
  add("E-Mail (default)", data.email);
  add("Zip Code", data.zip_code);
  // The value joins both parts, so one alone is left out: "22" and "123 456" give "(22) 123 456".
  if (!data.area_code.empty() && !data.phone_number.empty()) {
    items.emplace_back(home + "Phone (area code)", "(" + data.area_code + ") " + data.phone_number);
  }
  AddCard(items, "Userdata/My Bank/Debit Card/", data.debit_card_number, data.debit_card_expiration);
  AddCard(items, "Userdata/My Bank/Credit Card/", data.credit_card_number, data.credit_card_expiration);
  return items;
}

std::vector<StarterItem> ExampleData() {
  const std::string home = kHome;
  // One side must be a std::string, since two character arrays cannot be joined with +.
  const std::string example_expiration = std::string(kExpirationNote) + "10/2006";
  return {
      {home + "Address Line #1", "123 Main Street"},
      {home + "City", "Seattle"},
      {home + "E-Mail (default)", "your.name@example.com"},
      {home + "Zip Code", "12345-1234"},
      {home + "Phone (area code)", "1 (123) 123-1234"},
      {"Userdata/My Bank/Debit Card/CC#", "1234 XXXX XXXX XXXX"},
      {std::string("Userdata/My Bank/Debit Card/") + kNotes, example_expiration},
      {"Userdata/My Bank/Credit Card/CC#", "1234 XXXX XXXX XXXX"},
      {std::string("Userdata/My Bank/Credit Card/") + kNotes, example_expiration},
  };
}

}  // namespace

std::vector<StarterItem> StarterData(const WizardData& data) {
  // This choice wins even when every field is blank; the result is then empty, with no fall back
  // to the examples.
  if (data.add_common) return EnteredData(data);
  if (data.add_examples) return ExampleData();
  return {};
}
