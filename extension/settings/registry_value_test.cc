/*
 * Checks RegistryValue without a registry: the kind each setter leaves, what Clear resets, and
 * that binary data belongs to the value.
 */
#include "extension/settings/registry_value.h"

#include <gtest/gtest.h>

namespace {

using Kind = RegistryValue::Kind;

TEST(RegistryValueTest, EachSetterMakesItsKindAndClearResetsTheData) {
  RegistryValue value("Name");
  EXPECT_EQ(value.kind(), Kind::None);

  // The setters follow each other without Clear, so each must replace the kind set before.
  value.SetNumber(42);
  EXPECT_EQ(value.kind(), Kind::Number);
  value.SetText("text");
  EXPECT_EQ(value.kind(), Kind::Text);
  // The size is given because the data holds a zero byte.
  value.SetBinary("\x01\x00\x02", 3);
  EXPECT_EQ(value.kind(), Kind::Binary);
  EXPECT_EQ(value.binary(), (std::vector<unsigned char>{1, 0, 2}));

  value.Clear();
  EXPECT_EQ(value.kind(), Kind::None);
  EXPECT_EQ(value.number(), 0u);
  EXPECT_EQ(value.text(), "");
  EXPECT_TRUE(value.binary().empty());
  EXPECT_EQ(value.name(), "Name");
}

TEST(RegistryValueTest, EmptyBinaryDataIsStillBinary) {
  RegistryValue value("State");
  value.SetBinary(nullptr, 0);
  EXPECT_EQ(value.kind(), Kind::Binary);
  EXPECT_TRUE(value.binary().empty());
}

TEST(RegistryValueTest, BinaryDataIsCopiedIntoTheValue) {
  unsigned char source[] = {1, 2, 3};
  RegistryValue value("State");
  value.SetBinary(source, sizeof source);
  source[0] = 9;
  RegistryValue copy = value;
  // Emptying the original after the copy shows that the two share no buffer.
  value.SetBinary(nullptr, 0);
  EXPECT_EQ(copy.binary(), (std::vector<unsigned char>{1, 2, 3}));
}

}  // namespace
