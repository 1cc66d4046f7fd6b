/*
 * Checks StarterData through one table of cases. Two full lists, one for entered details and one
 * for examples, serve as the reference, and each case pairs a WizardData with the part of a list
 * it should give. The cases with missing details start from a fully filled record and blank one or
 * two fields, so a difference in the result comes from those fields.
 */
#include "extension/wizard/starter_data.h"

#include <gtest/gtest.h>

namespace {

using Items = std::vector<StarterItem>;

// Leaves both choices at false, so each case has to set its own. The values differ from one
// another and from the examples, so a swapped field or a mixed-up list shows as a mismatch.
WizardData AllEntered() {
  WizardData data;
  data.address_line = "1 Elm Row";
  data.city = "Oslo";
  data.zip_code = "0150";
  data.email = "ann@example.org";
  data.area_code = "22";
  data.phone_number = "123 456";
  data.debit_card_number = "4589 34XX";
  data.debit_card_expiration = "01/29";
  data.credit_card_number = "5500 XXXX";
  data.credit_card_expiration = "02/30";
  return data;
}

// What each choice of the Options page writes, in the order written: the entered
// details win over the examples, empty details are left out, a phone needs both its
// boxes and a card's note needs the card's number.
TEST(StarterDataTest, TheChoicesDecideWhatIsWritten) {
  // The cases below pick from this list by position: 0 to 3 are address, city, e-mail and zip
  // code, 4 is the phone, 5 and 6 the debit card's number and note, 7 and 8 the credit card's. A
  // new or moved entry shifts those indexes.
  const Items entered = {
      {"Userdata/My Adresses/Home/Address Line #1", "1 Elm Row"},
      {"Userdata/My Adresses/Home/City", "Oslo"},
      {"Userdata/My Adresses/Home/E-Mail (default)", "ann@example.org"},
      {"Userdata/My Adresses/Home/Zip Code", "0150"},
      {"Userdata/My Adresses/Home/Phone (area code)", "(22) 123 456"},
      {"Userdata/My Bank/Debit Card/CC#", "4589 34XX"},
      {"Userdata/My Bank/Debit Card/~DETAILS~", "The exiration date is: 01/29"},
      {"Userdata/My Bank/Credit Card/CC#", "5500 XXXX"},
      {"Userdata/My Bank/Credit Card/~DETAILS~", "The exiration date is: 02/30"},
  };
  const Items examples = {
      {"Userdata/My Adresses/Home/Address Line #1", "123 Main Street"},
      {"Userdata/My Adresses/Home/City", "Seattle"},
      {"Userdata/My Adresses/Home/E-Mail (default)", "your.name@example.com"},
      {"Userdata/My Adresses/Home/Zip Code", "12345-1234"},
      {"Userdata/My Adresses/Home/Phone (area code)", "1 (123) 123-1234"},
      {"Userdata/My Bank/Debit Card/CC#", "1234 XXXX XXXX XXXX"},
      {"Userdata/My Bank/Debit Card/~DETAILS~", "The exiration date is: 10/2006"},
      {"Userdata/My Bank/Credit Card/CC#", "1234 XXXX XXXX XXXX"},
      {"Userdata/My Bank/Credit Card/~DETAILS~", "The exiration date is: 10/2006"},
  };
  // Takes the record by value, so setting the two choices changes only this case's copy.
  auto with = [](bool common, bool example_box, WizardData data) {
    data.add_common = common;
    data.add_examples = example_box;
    return data;
  };
  // Applies the change to a fresh full record and then turns add_common on; add_examples stays
  // false, so nothing from the example list can fill a gap.
  auto changed = [](auto change) {
    WizardData data = AllEntered();
    change(data);
    data.add_common = true;
    return data;
  };
  // "details, every field empty" ticks the examples too and still expects nothing, while "examples
  // only" passes filled-in details that must not appear. "cards without numbers" keeps the
  // expirations, so entries 6 and 8 must vanish along with 5 and 7.
  const struct {
    const char* what;
    WizardData data;
    Items items;
  } cases[] = {
      {"both boxes", with(true, true, AllEntered()), entered},
      {"details only", with(true, false, AllEntered()), entered},
      {"details, every field empty", with(true, true, WizardData{}), {}},
      {"examples only", with(false, true, AllEntered()), examples},
      {"neither", with(false, false, AllEntered()), {}},
      {"no area code",
       changed([](WizardData& d) { d.area_code.clear(); }),
       {entered[0], entered[1], entered[2], entered[3], entered[5], entered[6], entered[7], entered[8]}},
      {"no phone number",
       changed([](WizardData& d) { d.phone_number.clear(); }),
       {entered[0], entered[1], entered[2], entered[3], entered[5], entered[6], entered[7], entered[8]}},
      {"cards without numbers",
       changed([](WizardData& d) { d.debit_card_number.clear(), d.credit_card_number.clear(); }),
       {entered[0], entered[1], entered[2], entered[3], entered[4]}},
      {"cards without expirations",
       changed([](WizardData& d) { d.debit_card_expiration.clear(), d.credit_card_expiration.clear(); }),
       {entered[0], entered[1], entered[2], entered[3], entered[4], entered[5], entered[7]}},
      {"only a city", with(true, false, [] {
                            // The lambda is called on the spot to give a record with a single
                            // detail; the nine blank ones must add nothing, which leaves entry 1.
                            WizardData d;
                            d.city = "Oslo";
                            return d;
                          }()),
       {entered[1]}},
  };
  for (const auto& c : cases) {
    // Compares length, order, keys and values at once. EXPECT lets the remaining cases run after a
    // mismatch, and the label says which one failed.
    EXPECT_EQ(StarterData(c.data), c.items) << c.what;
  }
}

}  // namespace
