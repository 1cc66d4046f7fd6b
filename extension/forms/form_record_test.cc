/*
 * Exercises the record through its public calls and compares the outcome with lists of name=value
 * texts. Building those texts goes through pair(), which closes the gaps, so where a test reads
 * decides which internal state the following replacements and finds meet. FindPair is checked both
 * with gaps present and after they are closed.
 */
#include "extension/forms/form_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Pairs(const FormRecord& record) {
  std::vector<std::string> pairs;
  for (size_t i = 0; i < record.size(); ++i) pairs.push_back(record.pair(i).name + "=" + record.pair(i).value);
  return pairs;
}

// A refresh replaces each field in page order: the pairs end in page order with the
// page's values, whatever the names repeat.
TEST(FormRecordTest, ReplacingInPageOrderKeepsThePageOrder) {
  // In the radio row the recorded values 0, -1, 0 give way to 0, 0, -1: each replacement takes out
  // the oldest plan pair, so after three of them only refreshed values are left.
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> recorded;
    std::vector<std::pair<std::string, std::string>> refreshed;
    std::vector<std::string> pairs;
    const char* first_phone;
  } cases[] = {
      {"two fields of one name", {{"phone", "111"}, {"phone", "222"}}, {{"phone", "333"}, {"phone", "444"}},
       {"phone=333", "phone=444"}, "333"},
      {"a radio group, the last button checked",
       {{"plan", "0"}, {"plan", "-1"}, {"plan", "0"}},
       {{"plan", "0"}, {"plan", "0"}, {"plan", "-1"}},
       {"plan=0", "plan=0", "plan=-1"},
       nullptr},
      {"a name not recorded changes nothing", {{"phone", "111"}}, {{"email", "a@b"}}, {"phone=111"}, "111"},
      {"mixed names", {{"a", "1"}, {"phone", "2"}, {"b", "3"}}, {{"a", "x"}, {"phone", "y"}, {"b", "z"}},
       {"a=x", "phone=y", "b=z"}, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FormRecord record("example.invalid/form");
    for (const auto& [name, value] : c.recorded) record.AddPair(name, value);
    for (const auto& [name, value] : c.refreshed) record.ReplacePair(name, value);
    EXPECT_EQ(Pairs(record), c.pairs);
    std::optional<std::string> phone = record.FindPair("phone");
    // A null first_phone stands for a row whose record has no phone pair.
    EXPECT_EQ(phone.has_value(), c.first_phone != nullptr);
    if (phone && c.first_phone) {
      EXPECT_EQ(*phone, c.first_phone);
    }
  }
}

// Replacements, finds and reads by index mixed in any order see the same pairs.
TEST(FormRecordTest, ReplacingFindingAndReadingInAnyOrder) {
  FormRecord record("example.invalid/form");
  record.AddPair("a", "1");
  record.AddPair("b", "2");
  record.AddPair("a", "3");
  // Slot 0 is emptied and x goes to slot 3, so a's list is {0, 2, 3} with its first at index 1,
  // which leads to the value 3.
  record.ReplacePair("a", "x");
  EXPECT_EQ(record.FindPair("a"), "3");
  EXPECT_EQ(record.size(), 3u);
  EXPECT_EQ(Pairs(record), (std::vector<std::string>{"b=2", "a=3", "a=x"}));
  // The read above renumbered the pairs to b in 0 and a in 1 and 2, so this empties slot 1 and the
  // next line slot 0.
  record.ReplacePair("a", "y");
  record.ReplacePair("b", "z");
  EXPECT_EQ(record.FindPair("a"), "x");
  EXPECT_EQ(Pairs(record), (std::vector<std::string>{"a=x", "a=y", "b=z"}));
  record.ReplacePair("a", "w");
  record.AddPair("c", "4");
  EXPECT_EQ(record.FindPair("a"), "y");
  EXPECT_EQ(record.FindPair("b"), "z");
  EXPECT_EQ(Pairs(record), (std::vector<std::string>{"a=y", "b=z", "a=w", "c=4"}));
}

TEST(FormRecordTest, FindPairGivesTheFirstOfANameAndTellsEmptyFromMissing) {
  FormRecord record("example.invalid/form");
  record.AddPair("", "nameless");
  record.AddPair("query", "");
  record.AddPair("query", "second");
  EXPECT_EQ(record.FindPair(""), "nameless");
  EXPECT_EQ(record.FindPair("query"), "") << "an empty value is a value";
  EXPECT_EQ(record.FindPair("Query"), std::nullopt) << "names are compared exactly";
  EXPECT_EQ(record.key(), "example.invalid/form");
}

}  // namespace
