// The key operations of CDBConnection, through its public methods, on real database
// files. The saved file is read back with XmlDocument where the stored form matters.
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dbserver/engine/db_connection.h"
#include "dbserver/engine/db_errors.h"
#include "dbserver/engine/engine_test_support.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/com/bstr.h"
#include "platform/com/safearray.h"
#include "platform/com/variant.h"
#include "platform/xml/xml_document.h"
#include "shared/cipher/value_cipher.h"

namespace {

constexpr std::u16string_view kMaster = u"secret";
constexpr char kFile[] = "keys.xml";

// A listing as (name, flags) pairs in UTF-8.
using Rows = std::vector<std::pair<std::string, std::string>>;

// ListKeyValues under `master`, checking the shape of the array it returns.
HRESULT ListKeys(CDBConnection& db, std::u16string_view path, Rows* rows,
                 std::u16string_view master = kMaster) {
  rows->clear();
  Variant result(int32_t{7});  // whatever the variant held must be replaced
  HRESULT hr = db.ListKeyValues(B(master).Get(), B(path).Get(), result.Pointer());
  if (FAILED(hr)) {
    // ListKeyValues empties the variant before it looks at the master key or the path, so the 7
    // put in above must be gone even after a refusal.
    EXPECT_EQ(result->vt, VT_EMPTY);
    return hr;
  }
  EXPECT_EQ(result->vt, VT_ARRAY);  // the type word carries no element type
  SAFEARRAY* array = result->parray;
  if (result->vt != VT_ARRAY || array == nullptr) {
    ADD_FAILURE() << "no array";
    return hr;
  }
  VARTYPE element_type = VT_EMPTY;
  EXPECT_EQ(SafeArrayGetVartype(array, &element_type), S_OK);
  EXPECT_EQ(element_type, VT_BSTR);
  EXPECT_EQ(SafeArrayGetDim(array), 2u);
  // The start value -1 makes a lower bound that was never written show up as wrong. For the upper
  // row bound -1 is also a proper answer: no rows give -1, three rows give 2.
  LONG row_lower = -1, row_upper = -1, column_lower = -1, column_upper = -1;
  EXPECT_EQ(SafeArrayGetLBound(array, 1, &row_lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 1, &row_upper), S_OK);
  EXPECT_EQ(SafeArrayGetLBound(array, 2, &column_lower), S_OK);
  EXPECT_EQ(SafeArrayGetUBound(array, 2, &column_upper), S_OK);
  EXPECT_EQ(row_lower, 0);
  EXPECT_EQ(column_lower, 0);
  EXPECT_EQ(column_upper, 1);
  // Cells are read only from an array of the right shape, since an index of two numbers would not
  // fit another one. An empty listing has row_upper -1 and skips the loop.
  if (SafeArrayGetDim(array) == 2 && row_lower == 0 && column_lower == 0 && column_upper == 1) {
    for (LONG row = 0; row <= row_upper; ++row) {
      BStr cells[2];
      for (LONG column = 0; column < 2; ++column) {
        const LONG index[2] = {row, column};
        // SafeArrayGetElement hands out a copy of the string, which the BStr then owns; the array
        // keeps its own.
        EXPECT_EQ(SafeArrayGetElement(array, index, cells[column].Receive()), S_OK);
      }
      // The name of an empty key comes as the null string and turns into "" here, so rows do not
      // tell the two apart.
      rows->emplace_back(Utf16ToUtf8(cells[0].View()), Utf16ToUtf8(cells[1].View()));
    }
  }
  return hr;
}

// Looks up under kMaster; tests that need another master key call LookupKey themselves.
HRESULT LookUp(CDBConnection& db, std::u16string_view path, BStr* value) {
  return db.LookupKey(B(kMaster).Get(), B(path).Get(), value->Receive());
}

// The value of a key that must exist, in UTF-8; nullopt for the absent string.
std::optional<std::string> ValueIn(CDBConnection& db, std::u16string_view path) {
  BStr value;
  EXPECT_EQ(LookUp(db, path, &value), S_OK) << Utf16ToUtf8(path);
  // A null string with S_OK means that the key exists without a value. A failed lookup gives
  // nullopt too, but the expectation above has recorded it by then.
  if (value.IsNull()) return std::nullopt;
  return Utf16ToUtf8(value.View());
}

// Every key below `path`, depth first, as "path flags value" lines.
void Dump(CDBConnection& db, const std::u16string& path, std::string* out) {
  Rows rows;
  // A fatal failure returns from this level of the recursion only, so callers wrap Dump in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_EQ(ListKeys(db, path, &rows), S_OK) << Utf16ToUtf8(path);
  for (const auto& [name, flags] : rows) {
    // The names listed must not be empty: an empty one would give "Userdata/", whose trailing
    // slash is ignored, and the walk would list the same folder again without end.
    const std::u16string child = path + u"/" + Utf8ToUtf16(name);
    const std::optional<std::string> value = ValueIn(db, child);
    *out += Utf16ToUtf8(child) + " " + flags + " " + value.value_or("(absent)") + "\n";
    // The child's line is written before those of its own children, so a bank with one card gives
    // "Userdata/My Bank 1 (absent)" and then "Userdata/My Bank/CC# 2 1234". Link targets are not
    // in the dump, only the flag that says there is one.
    Dump(db, child, out);
  }
}

// Nodes that are not elements are left out, so the size of the result counts keys (or, at the top,
// trees and DBInfo).
std::vector<XmlNode> ChildElements(const XmlDocument& document, XmlNode node) {
  std::vector<XmlNode> elements;
  for (XmlNode child : document.ChildNodes(node)) {
    if (child.IsElement()) elements.push_back(child);
  }
  return elements;
}

// Keeps a missing attribute (nullopt) apart from an empty one (""), a difference that matters for
// links, which are stored even when empty.
std::optional<std::string> AttributeOf(const XmlDocument& document, XmlNode node,
                                       std::string_view name) {
  std::string value;
  if (!document.GetAttribute(node, name, &value)) return std::nullopt;
  return value;
}

// Empty text passes as well, so a caller that expects digits must check the length too.
bool IsUpperHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// "T" followed by `digits` upper-case hexadecimal digits.
testing::AssertionResult IsEncipheredName(std::string_view name, size_t digits) {
  // Four UTF-16 characters fill one cipher block of 8 bytes, which is 16 digits, and a part block
  // counts as a whole one: 7 characters need 2 blocks, so 32 digits. The size is compared first,
  // so name[0] is not read from an empty name.
  if (name.size() == digits + 1 && name[0] == 'T' && IsUpperHex(name.substr(1))) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "\"" << name << "\" is not T + " << digits << " hex digits";
}

// Each test starts with a new, empty database that db_ holds open under kMaster. The helpers work
// through that connection and under that key; what they change stays in memory until a Commit
// writes the file.
class KeyStoreTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Without the wrapper a failed CreateDatabase would return here and the test would run on a
    // connection that is not open.
    ASSERT_NO_FATAL_FAILURE(CreateDatabase(db_, kFile, kMaster));
  }

  // The path and value go in as views with their length, so a NUL inside a "sv" literal reaches
  // CreateKey instead of ending the text.
  HRESULT Create(std::u16string_view path, std::u16string_view value) {
    return db_.CreateKey(B(kMaster).Get(), B(path).Get(), B(value).Get());
  }
  HRESULT Link(std::u16string_view path, std::u16string_view target) {
    return db_.CreateLink(B(kMaster).Get(), B(path).Get(), B(target).Get());
  }
  HRESULT Delete(std::u16string_view path) {
    return db_.DeleteKey(B(kMaster).Get(), B(path).Get());
  }
  Rows ListOf(std::u16string_view path) {
    Rows rows;
    // On failure the rows are empty, which could equal an expected empty listing; this expectation
    // is what makes the test fail then.
    EXPECT_EQ(ListKeys(db_, path, &rows), S_OK) << Utf16ToUtf8(path);
    return rows;
  }
  std::optional<std::string> ValueOf(std::u16string_view path) { return ValueIn(db_, path); }

  // Commits and parses the saved file.
  void CommitAndLoad(XmlDocument* saved) {
    // The saved form can be looked at only after a Commit. Both steps are fatal here, so callers
    // need ASSERT_NO_FATAL_FAILURE before they touch the document.
    ASSERT_EQ(db_.Commit(), S_OK);
    ASSERT_EQ(saved->Load(PathOf(kFile)), XmlLoadResult::kLoaded);
  }
  std::string InfoValue(XmlDocument& saved, std::string_view entry) {
    XmlNode info = saved.SelectChild(saved.DocumentElement(), "DBInfo");
    // A missing entry reads as "(absent)", which cannot be mistaken for one of the times that
    // tests compare it with.
    return AttributeOf(saved, saved.SelectChild(info, entry), "value").value_or("(absent)");
  }

  // As a member of the derived class it is destroyed before the base's test_folder_, so the
  // connection is gone when the folder is removed.
  CDBConnection db_;
};

// One CreateKey has to build the whole path, because the walk creates each component it does not
// find. The value is written after the walk, where the document then stands, so the folders on the
// way get none.
TEST_F(KeyStoreTest, CreateKeyMakesEveryMissingFolderAndValuesOnlyTheLast) {
  const std::u16string_view card_number = u"4111 1111 1111 1111";  // 19 characters: 5 blocks
  ASSERT_EQ(Create(u"Userdata/My Bank/Credit Card/CC#", card_number), S_OK);

  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"My Bank", "1"}}));
  EXPECT_EQ(ListOf(u"Userdata/My Bank"), (Rows{{"Credit Card", "1"}}));
  EXPECT_EQ(ListOf(u"Userdata/My Bank/Credit Card"), (Rows{{"CC#", "2"}}));
  // A key without children can be listed and gives no rows; that is not an error.
  EXPECT_EQ(ListOf(u"Userdata/My Bank/Credit Card/CC#"), Rows{});
  EXPECT_EQ(ListOf(u"Webforms"), Rows{});
  EXPECT_EQ(ValueOf(u"Userdata/My Bank/Credit Card/CC#"), Utf16ToUtf8(card_number));
  EXPECT_EQ(ValueOf(u"Userdata/My Bank"), std::nullopt);

  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  XmlNode userdata = saved.SelectChild(saved.DocumentElement(), "Userdata");
  const std::vector<XmlNode> bank = ChildElements(saved, userdata);
  ASSERT_EQ(bank.size(), 1u);
  EXPECT_TRUE(IsEncipheredName(bank[0].Name(), 32));  // "My Bank": 7 characters
  // The same name under the same master key enciphers to the same digits. Lookup depends on this:
  // it searches for the enciphered name and deciphers nothing on the way.
  EXPECT_EQ(bank[0].Name(), "T" + EncipherToHex(kMaster, u"My Bank"));
  EXPECT_EQ(AttributeOf(saved, bank[0], "value"), std::nullopt);
  const std::vector<XmlNode> card = ChildElements(saved, bank[0]);
  ASSERT_EQ(card.size(), 1u);
  EXPECT_TRUE(IsEncipheredName(card[0].Name(), 48));  // "Credit Card": 11 characters
  EXPECT_EQ(AttributeOf(saved, card[0], "value"), std::nullopt);
  const std::vector<XmlNode> number = ChildElements(saved, card[0]);
  ASSERT_EQ(number.size(), 1u);
  EXPECT_TRUE(IsEncipheredName(number[0].Name(), 16));  // "CC#": 3 characters
  EXPECT_FALSE(number[0].HasChildNodes());
  const std::string value = AttributeOf(saved, number[0], "value").value_or("");
  // 19 characters take 38 bytes, filled up to 5 blocks of 8 bytes: 40 bytes, or 80 digits.
  EXPECT_EQ(value.size(), 80u);
  EXPECT_TRUE(IsUpperHex(value));
  EXPECT_EQ(DecipherFromHex(kMaster, value), std::u16string(card_number));
  EXPECT_EQ(ChildElements(saved, saved.SelectChild(saved.DocumentElement(), "Webforms")).size(), 0u);
}

// A spelling counts as the same key only if a write through it is seen under the plain path.
// Reading alone would not show a second element made beside the first.
TEST_F(KeyStoreTest, OneTrailingAndOneLeadingSlashAreIgnored) {
  const struct {
    std::u16string_view spelling;
    bool same_key;  // as "Userdata/My Bank"
  } cases[] = {
      {u"Userdata/My Bank/", true},
      {u"/Userdata/My Bank", true},
      {u"/Userdata/My Bank/", true},
      {u"Userdata/My Bank//", true},   // the second trailing "/" ends the last read
      {u"//Userdata/My Bank", false},  // an empty first component below the document element
  };
  ASSERT_EQ(Create(u"Userdata/My Bank", u"original"), S_OK);
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.spelling));
    BStr value;
    if (c.same_key) {
      EXPECT_EQ(ValueOf(c.spelling), "original");
      // Writes through the odd spelling, reads through the plain one, and then puts the old value
      // back so that the next case starts from the same state.
      ASSERT_EQ(Create(c.spelling, u"rewritten"), S_OK);
      EXPECT_EQ(ValueOf(u"Userdata/My Bank"), "rewritten");
      ASSERT_EQ(Create(u"Userdata/My Bank", u"original"), S_OK);
    } else {
      // One leading slash is dropped and the other leaves an empty first component. That is no
      // tree name, so it is sought as an enciphered key below the document element, where there is
      // none.
      EXPECT_EQ(LookUp(db_, c.spelling, &value), DBE_KEY_NOT_FOUND);
    }
    // Still a single row: none of the spellings has added a key of its own.
    EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"My Bank", "2"}}));
  }
  EXPECT_EQ(Delete(u"/Userdata/My Bank/"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata"), Rows{});
}

TEST_F(KeyStoreTest, PathsOfFewerThanTwoCharactersAreRefusedByEveryOperation) {
  // The last two are one code point each, though "é" takes two bytes in UTF-8 and the key sign two
  // units in UTF-16 and four bytes in UTF-8. The limit counts characters.
  const std::u16string_view paths[] = {u"", u"U", u"/", u"é", u"🔑"};
  for (std::u16string_view path : paths) {
    SCOPED_TRACE(Utf16ToUtf8(path));
    BStr value;
    Rows rows;
    EXPECT_EQ(Create(path, u"v"), DBE_BAD_KEY_PATH);
    EXPECT_EQ(Link(path, u"Userdata/x"), DBE_BAD_KEY_PATH);
    EXPECT_EQ(LookUp(db_, path, &value), DBE_BAD_KEY_PATH);
    EXPECT_EQ(Delete(path), DBE_BAD_KEY_PATH);
    EXPECT_EQ(ListKeys(db_, path, &rows), DBE_BAD_KEY_PATH);
  }
  // A null BSTR has length zero and so reads as the empty path.
  EXPECT_EQ(db_.CreateKey(B(kMaster).Get(), nullptr, B(u"v").Get()), DBE_BAD_KEY_PATH);

  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  const std::vector<XmlNode> top = ChildElements(saved, saved.DocumentElement());
  ASSERT_EQ(top.size(), 3u);  // DBInfo, Userdata, Webforms and nothing new
  // ChildNodes counts nodes of all kinds, so this is stricter than ChildElements: the refused
  // calls have left nothing at all in the two trees.
  EXPECT_TRUE(saved.ChildNodes(top[1]).empty());
  EXPECT_TRUE(saved.ChildNodes(top[2]).empty());
}

// A first component that is no tree name takes the enciphered branch of the walk at once, while
// the document still stands at its root element, so the key lands beside the trees.
TEST_F(KeyStoreTest, OtherFirstComponentIsAKeyBelowTheDocumentElement) {
  ASSERT_EQ(Create(u"AB", u"top"), S_OK);
  EXPECT_EQ(ValueOf(u"AB"), "top");
  EXPECT_EQ(ListOf(u"AB"), Rows{});
  // DeleteKey goes by the number of components, not by the name: a path of one component is
  // refused even when it is an ordinary key.
  EXPECT_EQ(Delete(u"AB"), DBE_DELETE_ROOT);
  EXPECT_EQ(ValueOf(u"AB"), "top");

  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  const std::vector<XmlNode> top = ChildElements(saved, saved.DocumentElement());
  // DBInfo, Userdata and Webforms are there from the start; the new key is appended after them.
  ASSERT_EQ(top.size(), 4u);
  EXPECT_EQ(top[3].Name(), "T" + EncipherToHex(kMaster, u"AB"));
  EXPECT_TRUE(IsEncipheredName(top[3].Name(), 16));
  EXPECT_EQ(DecipherFromHex(kMaster, AttributeOf(saved, top[3], "value").value_or("")), u"top");
}

// An empty component has no characters to encipher, so no digits follow the "T". It is a real key
// with children of its own, and "Userdata//x" and "Userdata/x" are different keys.
TEST_F(KeyStoreTest, EmptyComponentIsAKeyNamedT) {
  ASSERT_EQ(Create(u"Userdata//x", u"below empty"), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata//x"), "below empty");
  BStr value;
  EXPECT_EQ(LookUp(db_, u"Userdata/x", &value), DBE_KEY_NOT_FOUND);
  // The flags are "1", for the child x. The empty component was only passed through and has no
  // value, which the saved file confirms below.
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"", "1"}}));

  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  const std::vector<XmlNode> empty =
      ChildElements(saved, saved.SelectChild(saved.DocumentElement(), "Userdata"));
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Name(), "T");
  EXPECT_EQ(AttributeOf(saved, empty[0], "value"), std::nullopt);
  const std::vector<XmlNode> x = ChildElements(saved, empty[0]);
  ASSERT_EQ(x.size(), 1u);
  EXPECT_EQ(x[0].Name(), "T" + EncipherToHex(kMaster, u"x"));
}

// Only the first component of a path names a tree; below it "Userdata" and "Webforms"
// are key names like any other, so a web page's field name cannot plant a plain one.
TEST_F(KeyStoreTest, TreeNamesBelowTheRootAreEncipheredLikeAnyOtherName) {
  // Both names are tried at the third level below Userdata, so "Userdata" also occurs below itself
  // there.
  const std::u16string_view roots[] = {u"Userdata", u"Webforms"};
  for (std::u16string_view root : roots) {
    SCOPED_TRACE(Utf16ToUtf8(root));
    const std::u16string path = u"Userdata/My Bank/" + std::u16string(root);
    ASSERT_EQ(Create(path, u"nested"), S_OK);
    EXPECT_EQ(ValueOf(path), "nested");
  }
  // Differs from the tree name only in case. It was never special, and must become a third key
  // instead of hitting the one made in the loop.
  ASSERT_EQ(Create(u"Userdata/My Bank/userdata", u"lower"), S_OK);
  ASSERT_EQ(Create(u"Webforms/example.com/login/Webforms", u"field"), S_OK);

  EXPECT_EQ(ListOf(u"Userdata/My Bank"), (Rows{{"Userdata", "2"}, {"Webforms", "2"}, {"userdata", "2"}}));
  EXPECT_EQ(ListOf(u"Webforms"), (Rows{{"example.com", "1"}}));
  EXPECT_EQ(ListOf(u"Webforms/example.com/login"), (Rows{{"Webforms", "2"}}));
  EXPECT_EQ(ValueOf(u"Webforms/example.com/login/Webforms"), "field");

  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  // Three children of the document element mean that no nested "Userdata" or "Webforms" has ended
  // up at the top.
  EXPECT_EQ(ChildElements(saved, saved.DocumentElement()).size(), 3u);
  const std::vector<XmlNode> bank =
      ChildElements(saved, saved.SelectChild(saved.DocumentElement(), "Userdata"));
  ASSERT_EQ(bank.size(), 1u);
  const std::vector<XmlNode> children = ChildElements(saved, bank[0]);
  ASSERT_EQ(children.size(), 3u);
  // Exact names are compared, because the listing shows "Userdata" for a plain element and for an
  // enciphered one alike; only the file tells them apart.
  EXPECT_EQ(children[0].Name(), "T" + EncipherToHex(kMaster, u"Userdata"));
  EXPECT_EQ(children[1].Name(), "T" + EncipherToHex(kMaster, u"Webforms"));
  EXPECT_EQ(children[2].Name(), "T" + EncipherToHex(kMaster, u"userdata"));
  EXPECT_EQ(DecipherFromHex(kMaster, AttributeOf(saved, children[1], "value").value_or("")), u"nested");

  // The walk leaves the enciphered name in last_name and RemoveChild goes by it, so the two
  // siblings stay.
  ASSERT_EQ(Delete(u"Userdata/My Bank/Webforms"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata/My Bank"), (Rows{{"Userdata", "2"}, {"userdata", "2"}}));
}

// Files of older versions hold a tree name plain at any depth. Such an element is
// found, listed, written into and deleted as it stands; a password change, which
// rewrites every element name, enciphers it.
TEST_F(KeyStoreTest, PlainTreeNamesOfOlderFilesAreStillFoundAndAPasswordChangeEnciphersThem) {
  // The empty value makes My Bank a bare folder. It is committed so that the file can then be
  // edited by hand.
  ASSERT_EQ(Create(u"Userdata/My Bank", u""), S_OK);
  ASSERT_EQ(db_.Commit(), S_OK);
  {
    // The old shape: <Webforms value=..><T(Login) value=../></Webforms><Userdata value=../>
    // inside My Bank.
    XmlDocument old_file;
    ASSERT_EQ(old_file.Load(PathOf(kFile)), XmlLoadResult::kLoaded);
    XmlNode bank = old_file.SelectChild(old_file.SelectChild(old_file.DocumentElement(), "Userdata"),
                                        "T" + EncipherToHex(kMaster, u"My Bank"));
    // Stops here if the folder is not found under its enciphered name, since the elements below
    // are appended to it.
    ASSERT_TRUE(bank);
    XmlNode webforms = old_file.AppendElement(bank, "Webforms");
    old_file.SetAttribute(webforms, "value", EncipherToHex(kMaster, u"old form"));
    XmlNode login = old_file.AppendElement(webforms, "T" + EncipherToHex(kMaster, u"Login"));
    old_file.SetAttribute(login, "value", EncipherToHex(kMaster, u"ana"));
    XmlNode userdata = old_file.AppendElement(bank, "Userdata");
    old_file.SetAttribute(userdata, "value", EncipherToHex(kMaster, u"old data"));
    ASSERT_EQ(old_file.Save(PathOf(kFile)), ERROR_SUCCESS);
  }
  // Connecting again makes db_ read the edited file; until then it works on the tree it has in
  // memory.
  ASSERT_EQ(db_.Connect(BStr::FromUtf8(PathOf(kFile)).Get(), B(kMaster).Get()), S_OK);

  // Webforms has a child and a value, 1 + 2 = "3"; Userdata has just a value. The order is that of
  // the elements in the file.
  EXPECT_EQ(ListOf(u"Userdata/My Bank"), (Rows{{"Webforms", "3"}, {"Userdata", "2"}}));
  EXPECT_EQ(ValueOf(u"Userdata/My Bank/Webforms"), "old form");
  EXPECT_EQ(ValueOf(u"Userdata/My Bank/Webforms/Login"), "ana");
  EXPECT_EQ(ValueOf(u"Userdata/My Bank/Userdata"), "old data");
  // The walk seeks the enciphered name first and, when that fails, the plain one, before it
  // creates anything. The new key therefore goes below the old element and not into an enciphered
  // twin.
  ASSERT_EQ(Create(u"Userdata/My Bank/Webforms/Password", u"pw"), S_OK);
  ASSERT_EQ(Create(u"Userdata/My Bank/Webforms", u"new form"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata/My Bank/Webforms"), (Rows{{"Login", "2"}, {"Password", "2"}}));
  EXPECT_EQ(ValueOf(u"Userdata/My Bank/Webforms"), "new form");
  // For a plain element the walk puts the plain name into last_name, and RemoveChild needs exactly
  // the name that the file holds.
  ASSERT_EQ(Delete(u"Userdata/My Bank/Userdata"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata/My Bank"), (Rows{{"Webforms", "3"}}));
  BStr value;
  EXPECT_EQ(LookUp(db_, u"Userdata/My Bank/Userdata", &value), DBE_KEY_NOT_FOUND);

  // Ordinary writes keep the old element where it is, under its plain name.
  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  XmlNode bank = saved.SelectChild(saved.SelectChild(saved.DocumentElement(), "Userdata"),
                                   "T" + EncipherToHex(kMaster, u"My Bank"));
  // A second element here would be an enciphered Webforms made by one of the two Create calls
  // above.
  ASSERT_EQ(ChildElements(saved, bank).size(), 1u);
  EXPECT_EQ(ChildElements(saved, bank)[0].Name(), "Webforms");

  constexpr std::u16string_view kNewMaster = u"new secret";
  ASSERT_EQ(db_.ChangePassword(B(kMaster).Get(), B(kNewMaster).Get()), S_OK);
  // Loaded without a Commit in between, so ChangePassword itself must have written the file.
  ASSERT_EQ(saved.Load(PathOf(kFile)), XmlLoadResult::kLoaded);
  bank = saved.SelectChild(saved.SelectChild(saved.DocumentElement(), "Userdata"),
                           "T" + EncipherToHex(kNewMaster, u"My Bank"));
  const std::vector<XmlNode> migrated = ChildElements(saved, bank);
  ASSERT_EQ(migrated.size(), 1u);
  EXPECT_EQ(migrated[0].Name(), "T" + EncipherToHex(kNewMaster, u"Webforms"));
  // Login and Password have moved along with their renamed parent.
  EXPECT_EQ(ChildElements(saved, migrated[0]).size(), 2u);
  Rows rows;
  ASSERT_EQ(ListKeys(db_, u"Userdata/My Bank/Webforms", &rows, kNewMaster), S_OK);
  EXPECT_EQ(rows, (Rows{{"Login", "2"}, {"Password", "2"}}));
  // Called directly because LookUp uses the old master key. Password was written below the plain
  // element, so this also shows that values were enciphered anew.
  ASSERT_EQ(db_.LookupKey(B(kNewMaster).Get(), B(u"Userdata/My Bank/Webforms/Password").Get(),
                          value.Receive()),
            S_OK);
  EXPECT_EQ(value.View(), u"pw");
}

// WriteKey sets the value attribute only for text of at least one character. A null string has
// length zero and counts as empty, so a value can be replaced through CreateKey but not cleared.
TEST_F(KeyStoreTest, EmptyValueKeepsTheOldOneAndANewOneReplacesIt) {
  ASSERT_EQ(Create(u"Userdata/Site", u"first"), S_OK);
  ASSERT_EQ(Create(u"Userdata/Site", u""), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata/Site"), "first");
  ASSERT_EQ(db_.CreateKey(B(kMaster).Get(), B(u"Userdata/Site").Get(), nullptr), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata/Site"), "first");
  ASSERT_EQ(Create(u"Userdata/Site", u"second"), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata/Site"), "second");
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"Site", "2"}}));

  // A folder made on the way has no value: success with the absent string.
  ASSERT_EQ(Create(u"Userdata/Folder/Item", u"x"), S_OK);
  // The out-parameter is overwritten, not freed: the caller still owns what it held.
  BStr held(u"held");
  BSTR value = held.Get();
  EXPECT_EQ(db_.LookupKey(B(kMaster).Get(), B(u"Userdata/Folder").Get(), &value), S_OK);
  // The old pointer is replaced by null, since the folder exists but has no value attribute.
  EXPECT_EQ(value, nullptr);
}

TEST_F(KeyStoreTest, LookupOfAMissingKeyFailsAndCreatesNothing) {
  ASSERT_EQ(Create(u"Userdata/Folder/Item", u"x"), S_OK);
  // The paths fail at different points: at the last component, at one in the middle, below a key
  // without children, in the other tree and at the first component. "//" has no component at all,
  // so there the walk succeeds and it is the read of the value that fails.
  const std::u16string_view missing[] = {
      u"Userdata/Nothing", u"Userdata/Nothing/Deeper", u"Userdata/Folder/Item/Deeper",
      u"Webforms/Item",    u"Nowhere/Item",            u"//",
  };
  for (std::u16string_view path : missing) {
    SCOPED_TRACE(Utf16ToUtf8(path));
    BStr value;
    EXPECT_EQ(LookUp(db_, path, &value), DBE_KEY_NOT_FOUND);
    // A failed lookup must not touch the out-parameter, which starts out null.
    EXPECT_TRUE(value.IsNull());
  }
  // The same listings as before the loop: a lookup walks with create off, so not even the first
  // folder of "Nothing/Deeper" was made.
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"Folder", "1"}}));
  EXPECT_EQ(ListOf(u"Userdata/Folder/Item"), Rows{});
  EXPECT_EQ(ListOf(u"Webforms"), Rows{});
}

// Value and link are separate attributes of one element, so setting the link must leave the value
// alone.
TEST_F(KeyStoreTest, CreateLinkStoresTheTargetInClearAndKeepsTheValue) {
  ASSERT_EQ(Create(u"Userdata/Alias", u"kept"), S_OK);
  ASSERT_EQ(Link(u"Userdata/Alias", u"Userdata/Grüße/日本語"), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata/Alias"), "kept");
  // An empty link is still written, unlike an empty value, and the folder New is made on the way.
  ASSERT_EQ(Link(u"Userdata/New/Empty Link", u""), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata/New/Empty Link"), std::nullopt);

  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  const std::vector<XmlNode> keys =
      ChildElements(saved, saved.SelectChild(saved.DocumentElement(), "Userdata"));
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(AttributeOf(saved, keys[0], "link"), "Userdata/Grüße/日本語");
  EXPECT_EQ(DecipherFromHex(kMaster, AttributeOf(saved, keys[0], "value").value_or("")), u"kept");
  const std::vector<XmlNode> empty_link = ChildElements(saved, keys[1]);
  ASSERT_EQ(empty_link.size(), 1u);
  // Present but empty, while the attributes checked next are missing altogether.
  EXPECT_EQ(AttributeOf(saved, empty_link[0], "link"), "");
  EXPECT_EQ(AttributeOf(saved, empty_link[0], "value"), std::nullopt);
  EXPECT_EQ(AttributeOf(saved, keys[1], "link"), std::nullopt);
}

// LookupLink reads back what CreateLink stored and tells "no link" from a link to "".
TEST_F(KeyStoreTest, LookupLinkGivesTheStoredTarget) {
  ASSERT_EQ(Link(u"Userdata/Alias", u"Userdata/Grüße/日本語"), S_OK);
  ASSERT_EQ(Link(u"Userdata/New/Empty Link", u""), S_OK);
  ASSERT_EQ(Create(u"Userdata/Plain", u"v"), S_OK);
  // A row gives the master key and path to ask with, the status expected and the target: nullopt
  // stands for the null string. A key without a link is a success with no target, and a missing
  // key is an error.
  struct Case {
    std::u16string_view master, key;
    HRESULT status;
    std::optional<std::u16string> target;
  } cases[] = {
      {kMaster, u"Userdata/Alias", S_OK, u"Userdata/Grüße/日本語"},
      {kMaster, u"/Userdata/Alias/", S_OK, u"Userdata/Grüße/日本語"},
      {kMaster, u"Userdata/New/Empty Link", S_OK, u""},
      {kMaster, u"Userdata/Plain", S_OK, std::nullopt},
      {kMaster, u"Userdata/New", S_OK, std::nullopt},
      {kMaster, u"Userdata/Missing", DBE_KEY_NOT_FOUND, std::nullopt},
      {kMaster, u"U", DBE_BAD_KEY_PATH, std::nullopt},
      {u"wrong", u"Userdata/Alias", DBE_BAD_PASSWORD, std::nullopt},
  };
  for (const Case& c : cases) {
    BStr target;
    EXPECT_EQ(db_.LookupLink(B(c.master).Get(), B(c.key).Get(), target.Receive()), c.status) << Utf16ToUtf8(c.key);
    // The null test comes first because a view of a null string is as empty as that of a link to
    // "", and the two must stay apart.
    EXPECT_EQ(target.IsNull() ? std::nullopt : std::optional<std::u16string>(target.View()), c.target)
        << Utf16ToUtf8(c.key);
  }
}

// A link target is stored in clear: text that XML cannot hold is refused. A key name
// is enciphered and may hold any character but NUL, which reading it back would cut
// off. A refusal creates nothing.
TEST_F(KeyStoreTest, NamesWithANulAndLinksTheFileCannotHoldAreRefused) {
  using namespace std::string_view_literals;
  ASSERT_EQ(Create(u"Userdata/Existing", u"v"), S_OK);
  ASSERT_EQ(db_.Commit(), S_OK);
  // The whole file is kept, times in DBInfo included. A refusal returns before it stamps any time,
  // so saving again must give the same bytes.
  const std::string before = ReadFile(PathOf(kFile));
  EventRecorder events(&db_);
  db_.SetEventSink(&events);
  // The "sv" suffix gives the literals their full length; without it the text would end at the
  // first NUL and the call would be accepted. Most cases aim at a key that does not exist, so that
  // a folder or key made before the refusal would show up in the file.
  const struct {
    const char* name;
    std::function<HRESULT()> call;
  } refused[] = {
      {"CreateKey, NUL in the last name", [&] { return Create(u"Userdata/New/a\0b"sv, u"v"); }},
      {"CreateKey, NUL in a folder's name", [&] { return Create(u"Userdata/a\0/b"sv, u"v"); }},
      {"CreateLink, NUL in the name", [&] { return Link(u"Userdata/x\0"sv, u"Userdata/Existing"); }},
      {"CreateLink, U+0001", [&] { return Link(u"Userdata/New", u"Userdata/\x01"); }},
      {"CreateLink, U+001F", [&] { return Link(u"Userdata/Existing", u"\x1F"); }},
      {"CreateLink, NUL", [&] { return Link(u"Userdata/New", u"Userdata/Exi\0sting"sv); }},
      {"CreateLink, U+FFFE", [&] { return Link(u"Userdata/New", u"\uFFFE"); }},
      {"CreateLink, U+FFFF", [&] { return Link(u"Userdata/New", u"Userdata/\uFFFF"); }},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), DBE_BAD_CHARACTER);
  }
  db_.SetEventSink(nullptr);
  // A refused write returns before NotifyChanged.
  EXPECT_EQ(events.changed, 0);
  ASSERT_EQ(db_.Commit(), S_OK);
  EXPECT_EQ(ReadFile(PathOf(kFile)), before);
  // Reading never stores a name, so it is not refused: there is just no such key.
  BStr value;
  // The name with the NUL is enciphered whole, so it does not match "Existing" or any name cut at
  // the NUL.
  EXPECT_EQ(LookUp(db_, u"Userdata/Exi\0sting"sv, &value), DBE_KEY_NOT_FOUND);

  // Characters at the edge of what XML allows: the three permitted control characters, markup that
  // must be escaped, U+007F, U+FFFD and one beyond U+FFFF. All have to come back unchanged.
  const std::u16string_view link = u"Userdata/\t\n\r <&>\"' \x7F \uFFFD \U0001F511";
  // XML can hold none of the three special characters here in clear, but as a key name they are
  // enciphered and the file sees only hexadecimal digits.
  const std::u16string_view name = u"Userdata/\x01 \x1F \uFFFF";
  ASSERT_EQ(Link(u"Userdata/Link", link), S_OK);
  ASSERT_EQ(Create(name, u"\x01 value \uFFFE"), S_OK);
  // The "10" is hexadecimal, the link flag alone. substr(9) takes off "Userdata/", which is 9
  // characters long.
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"Existing", "2"}, {"Link", "10"}, {Utf16ToUtf8(name.substr(9)), "2"}}));
  XmlDocument saved;
  ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
  // Our own reader would let forbidden characters pass, so loading the file is not proof enough.
  EXPECT_TRUE(IsStrictXml(ReadFile(PathOf(kFile))));
  const std::vector<XmlNode> keys =
      ChildElements(saved, saved.SelectChild(saved.DocumentElement(), "Userdata"));
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(AttributeOf(saved, keys[1], "link"), Utf16ToUtf8(link));
  EXPECT_EQ(ValueOf(name), Utf16ToUtf8(u"\x01 value \uFFFE"));
}

TEST_F(KeyStoreTest, DeleteKeyRefusesRootsAndMissingKeys) {
  ASSERT_EQ(Create(u"Userdata/My Bank/CC#", u"1234"), S_OK);
  ASSERT_EQ(Create(u"Webforms/Form/Field", u"text"), S_OK);
  // "//" counts as a root because it splits into no components, and fewer than two are refused.
  // "my bank" fails because names are compared with their case.
  const struct {
    std::u16string_view path;
    HRESULT expected;
  } cases[] = {
      {u"Userdata", DBE_DELETE_ROOT},
      {u"Webforms", DBE_DELETE_ROOT},
      {u"/Userdata/", DBE_DELETE_ROOT},
      {u"//", DBE_DELETE_ROOT},
      {u"Userdata/Nobody", DBE_KEY_NOT_FOUND},
      {u"Userdata/My Bank/Nobody", DBE_KEY_NOT_FOUND},
      {u"Userdata/my bank", DBE_KEY_NOT_FOUND},
      {u"Nowhere/My Bank", DBE_KEY_NOT_FOUND},
  };
  std::string before;
  // Dump appends to the string, so the two calls together give one picture of both trees.
  ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Userdata", &before));
  ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Webforms", &before));
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    EXPECT_EQ(Delete(c.path), c.expected);
    // Declared inside the loop so that each case is compared by itself and a failure names the
    // path that did the damage.
    std::string after;
    ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Userdata", &after));
    ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Webforms", &after));
    EXPECT_EQ(after, before);
  }
}

// My Bank gets a value, a nested key and a link, with a neighbour on either side, so the deletion
// has to take all of it and nothing else.
TEST_F(KeyStoreTest, DeleteKeyRemovesTheWholeSubtree) {
  ASSERT_EQ(Create(u"Userdata/Before", u"b"), S_OK);
  ASSERT_EQ(Create(u"Userdata/My Bank/Credit Card/CC#", u"1234"), S_OK);
  ASSERT_EQ(Link(u"Userdata/My Bank/Shortcut", u"Userdata/Before"), S_OK);
  ASSERT_EQ(Create(u"Userdata/My Bank", u"bank value"), S_OK);
  ASSERT_EQ(Create(u"Userdata/After", u"a"), S_OK);

  ASSERT_EQ(Delete(u"Userdata/My Bank"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"Before", "2"}, {"After", "2"}}));
  BStr value;
  EXPECT_EQ(LookUp(db_, u"Userdata/My Bank", &value), DBE_KEY_NOT_FOUND);
  // Fails at its second component now, since the walk no longer finds the bank.
  EXPECT_EQ(LookUp(db_, u"Userdata/My Bank/Credit Card/CC#", &value), DBE_KEY_NOT_FOUND);
  EXPECT_EQ(Delete(u"Userdata/My Bank"), DBE_KEY_NOT_FOUND);

  // Made again, the key starts empty: nothing of the old subtree survived.
  ASSERT_EQ(Create(u"Userdata/My Bank", u""), S_OK);
  EXPECT_EQ(ValueOf(u"Userdata/My Bank"), std::nullopt);
  EXPECT_EQ(ListOf(u"Userdata/My Bank"), Rows{});
  // The new element is appended, so My Bank now comes after "After" although it was made before it
  // the first time.
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"Before", "2"}, {"After", "2"}, {"My Bank", "0"}}));
}

TEST_F(KeyStoreTest, ListingFlagsDescribeEachChildInCreationOrder) {
  // Built in this order; the listing must give the same order.
  ASSERT_EQ(Create(u"Userdata/F/empty", u""), S_OK);
  // This call also makes "folder", the second row; the children lie one level lower and do not
  // appear in the listing of F.
  ASSERT_EQ(Create(u"Userdata/F/folder/child", u""), S_OK);
  ASSERT_EQ(Create(u"Userdata/F/value", u"v"), S_OK);
  ASSERT_EQ(Create(u"Userdata/F/value folder", u"v"), S_OK);
  ASSERT_EQ(Create(u"Userdata/F/value folder/child", u""), S_OK);
  ASSERT_EQ(Link(u"Userdata/F/link", u"Userdata/F/value"), S_OK);
  ASSERT_EQ(Link(u"Userdata/F/empty link", u""), S_OK);
  ASSERT_EQ(Link(u"Userdata/F/link folder", u"Userdata/F/value"), S_OK);
  ASSERT_EQ(Create(u"Userdata/F/link folder/child", u"c"), S_OK);
  ASSERT_EQ(Create(u"Userdata/F/link value", u"v"), S_OK);
  ASSERT_EQ(Link(u"Userdata/F/link value", u"Userdata/F/value"), S_OK);
  // Here "everything" is made as the parent of the child. The value and link it gets later go to
  // the same element, so its place in the order does not change.
  ASSERT_EQ(Link(u"Userdata/F/everything/child", u"Userdata/F/value"), S_OK);
  ASSERT_EQ(Create(u"Userdata/F/everything", u"v"), S_OK);
  ASSERT_EQ(Link(u"Userdata/F/everything", u"Userdata/F/value"), S_OK);

  // The flags add up in hexadecimal: 1 for children, 2 for a value, 10 for a link. "link folder"
  // has 10 + 1 = 11 and "everything" 10 + 2 + 1 = 13. An empty link counts as a link.
  const Rows expected = {
      {"empty", "0"},        {"folder", "1"},     {"value", "2"},
      {"value folder", "3"}, {"link", "10"},      {"empty link", "10"},
      {"link folder", "11"}, {"link value", "12"}, {"everything", "13"},
  };
  EXPECT_EQ(ListOf(u"Userdata/F"), expected);
  EXPECT_EQ(ListOf(u"Userdata/F/everything"), (Rows{{"child", "10"}}));
  EXPECT_EQ(ListOf(u"Userdata/F/empty"), Rows{});
  Rows rows;
  EXPECT_EQ(ListKeys(db_, u"Userdata/F/missing", &rows), DBE_KEY_NOT_FOUND);
  EXPECT_EQ(ListKeys(db_, u"Userdata/G", &rows), DBE_KEY_NOT_FOUND);
}

// Names of every length come back whole and in order across the batches that the
// listing deciphers together: the empty component, short names, names of many blocks.
TEST_F(KeyStoreTest, ListingGivesNamesOfEveryLength) {
  Rows expected;
  ASSERT_EQ(Create(u"Userdata/F/a", u"v"), S_OK);
  expected.emplace_back("a", "2");
  // The double slash makes an empty component inside F. Its row has an empty name and the flag for
  // children, and it falls into the middle of a batch that holds ordinary names.
  ASSERT_EQ(Create(u"Userdata/F//below the empty name", u"v"), S_OK);
  expected.emplace_back("", "1");
  // With the two keys above this makes 16 children, two full batches of 8, so the listing goes
  // round a third time and finds nothing left. The lengths lie around the block limits of 4 and 8
  // characters and around 64.
  for (size_t length : {4, 5, 63, 64, 65, 130, 7, 8, 9, 2, 3, 6, 10, 11}) {
    // A name repeats one letter chosen by its length: 4 gives "eeee", 64 gives 64 times "m".
    // Mixed-up names are thus easy to see, and no two are equal because the lengths differ.
    const std::u16string name(length, static_cast<char16_t>(u'a' + length % 26));
    ASSERT_EQ(Create(u"Userdata/F/" + name, u"v"), S_OK);
    expected.emplace_back(Utf16ToUtf8(name), "2");
  }
  EXPECT_EQ(ListOf(u"Userdata/F"), expected);
}

// A child node that is no element (here a comment) ends the listing with the rows
// before it, in an array of just those rows.
TEST_F(KeyStoreTest, ListingEndsAtAChildThatIsNoElement) {
  for (std::u16string_view name : {u"a", u"b", u"c"})
    ASSERT_EQ(Create(u"Userdata/F/" + std::u16string(name), u"v"), S_OK);
  ASSERT_EQ(db_.Commit(), S_OK);
  std::ifstream in(PathOf(kFile), std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Finds the start tag of b by its enciphered name. The comment goes right before it, so F then
  // holds a, the comment, b and c.
  size_t second = text.find("<T" + EncipherToHex(kMaster, u"b"));
  ASSERT_NE(second, std::string::npos);
  text.insert(second, "<!--note-->");
  std::ofstream(PathOf(kFile), std::ios::binary | std::ios::trunc) << text;

  // A new connection reads the edited file; db_ still has the tree without the comment.
  CDBConnection reopened;
  ASSERT_EQ(reopened.Connect(B(Utf8ToUtf16(PathOf(kFile))).Get(), B(kMaster).Get()), S_OK);
  Rows rows;
  EXPECT_EQ(ListKeys(reopened, u"Userdata/F", &rows), S_OK);
  // The keys b and c are still in the file but come after the comment. The array was first made
  // with a row for every child node, so its upper bound also shows whether it was cut down to one
  // row.
  EXPECT_EQ(rows, (Rows{{"a", "2"}}));
}

// Names are enciphered as given, without folding case, so the two spellings become different
// elements.
TEST_F(KeyStoreTest, KeyNamesAreCaseSensitive) {
  ASSERT_EQ(Create(u"Userdata/My Bank", u"upper"), S_OK);
  ASSERT_EQ(Create(u"Userdata/my bank", u"lower"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"My Bank", "2"}, {"my bank", "2"}}));
  EXPECT_EQ(ValueOf(u"Userdata/My Bank"), "upper");
  EXPECT_EQ(ValueOf(u"Userdata/my bank"), "lower");
  BStr value;
  EXPECT_EQ(LookUp(db_, u"Userdata/MY BANK", &value), DBE_KEY_NOT_FOUND);
  // "userdata" is not the tree name, so it is sought as an enciphered key at the top and fails
  // there, before My Bank is looked at.
  EXPECT_EQ(LookUp(db_, u"userdata/My Bank", &value), DBE_KEY_NOT_FOUND);

  ASSERT_EQ(Delete(u"Userdata/my bank"), S_OK);
  EXPECT_EQ(ListOf(u"Userdata"), (Rows{{"My Bank", "2"}}));
}

TEST_F(KeyStoreTest, UnicodeNamesAndValuesRoundTripThroughTheFile) {
  // Names and values with letters outside ASCII, some of them surrogate pairs in UTF-16. A pair is
  // two units to the cipher, which must not lose or reorder them.
  const struct {
    std::u16string_view name;
    std::u16string_view value;
  } keys[] = {
      {u"Grüße", u"Straße, Øre, ñ"},
      {u"日本語", u"パスワード"},
      {u"🔑 Key", u"🔐🔒"},
      {u"abcd", u"€"},  // exactly one block of name
  };
  for (const auto& key : keys) {
    ASSERT_EQ(Create(u"Userdata/" + std::u16string(key.name), key.value), S_OK);
  }
  ASSERT_EQ(db_.Commit(), S_OK);

  // Reads everything from the saved file, so nothing can be answered from the memory of db_.
  CDBConnection reopened;
  ASSERT_EQ(reopened.Connect(BStr::FromUtf8(PathOf(kFile)).Get(), B(kMaster).Get()), S_OK);
  Rows expected;
  for (const auto& key : keys) {
    SCOPED_TRACE(Utf16ToUtf8(key.name));
    const std::u16string path = u"Userdata/" + std::u16string(key.name);
    BStr value;
    ASSERT_EQ(LookUp(reopened, path, &value), S_OK);
    EXPECT_EQ(Utf16ToUtf8(value.View()), Utf16ToUtf8(key.value));
    expected.emplace_back(Utf16ToUtf8(key.name), "2");
  }
  Rows rows;
  ASSERT_EQ(ListKeys(reopened, u"Userdata", &rows), S_OK);
  EXPECT_EQ(rows, expected);
}

TEST_F(KeyStoreTest, ChangesReachOtherConnectionsOnlyAfterCommit) {
  ASSERT_EQ(Create(u"Userdata/Kept", u"k"), S_OK);
  ASSERT_EQ(Create(u"Userdata/Dropped", u"d"), S_OK);
  const BStr location = BStr::FromUtf8(PathOf(kFile));
  BStr value;
  {
    // A connection loads the file when it connects and sees its state at that moment. Each stage
    // below therefore opens a new one.
    CDBConnection early;
    ASSERT_EQ(early.Connect(location.Get(), B(kMaster).Get()), S_OK);
    EXPECT_EQ(LookUp(early, u"Userdata/Kept", &value), DBE_KEY_NOT_FOUND);
  }
  ASSERT_EQ(db_.Commit(), S_OK);
  // Deleted in the memory of db_ only; the file written just before still has the key.
  ASSERT_EQ(Delete(u"Userdata/Dropped"), S_OK);
  {
    CDBConnection late;
    ASSERT_EQ(late.Connect(location.Get(), B(kMaster).Get()), S_OK);
    EXPECT_EQ(ValueIn(late, u"Userdata/Kept"), "k");
    EXPECT_EQ(ValueIn(late, u"Userdata/Dropped"), "d");  // the deletion is not committed
  }
  ASSERT_EQ(db_.Commit(), S_OK);
  CDBConnection last;
  ASSERT_EQ(last.Connect(location.Get(), B(kMaster).Get()), S_OK);
  EXPECT_EQ(LookUp(last, u"Userdata/Dropped", &value), DBE_KEY_NOT_FOUND);
}

TEST_F(KeyStoreTest, WrongMasterKeyIsRefusedAndChangesNothing) {
  ASSERT_EQ(Create(u"Userdata/My Bank/CC#", u"1234"), S_OK);
  ASSERT_EQ(Link(u"Userdata/Shortcut", u"Userdata/My Bank"), S_OK);
  std::string before;
  ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Userdata", &before));
  ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Webforms", &before));
  EventRecorder events(&db_);
  // The recorder must hear nothing, since a refused call returns before it changes or announces
  // anything.
  db_.SetEventSink(&events);

  // The key is checked before the path: a refused path with a wrong key is a wrong key.
  const struct {
    const char* name;
    std::function<HRESULT(BSTR master)> call;
  } operations[] = {
      {"LookupKey",
       [&](BSTR master) {
         BStr value;
         HRESULT hr = db_.LookupKey(master, B(u"Userdata/My Bank/CC#").Get(), value.Receive());
         EXPECT_TRUE(value.IsNull());
         return hr;
       }},
      {"CreateKey existing",
       [&](BSTR master) {
         return db_.CreateKey(master, B(u"Userdata/My Bank/CC#").Get(), B(u"changed").Get());
       }},
      {"CreateKey new",
       [&](BSTR master) { return db_.CreateKey(master, B(u"Userdata/New/Key").Get(), B(u"v").Get()); }},
      {"CreateKey bad path",
       [&](BSTR master) { return db_.CreateKey(master, B(u"x").Get(), B(u"v").Get()); }},
      {"CreateLink",
       [&](BSTR master) { return db_.CreateLink(master, B(u"Userdata/My Bank").Get(), B(u"").Get()); }},
      {"DeleteKey", [&](BSTR master) { return db_.DeleteKey(master, B(u"Userdata/My Bank").Get()); }},
      {"DeleteKey root", [&](BSTR master) { return db_.DeleteKey(master, B(u"Userdata").Get()); }},
      {"ListKeyValues",
       [&](BSTR master) {
         VARIANT result;
         // Any type but VT_EMPTY will do, to show that ListKeyValues clears the variant before it
         // checks the key. VT_I4 owns no memory, so overwriting it loses nothing.
         result.vt = VT_I4;
         HRESULT hr = db_.ListKeyValues(master, B(u"Userdata").Get(), &result);
         EXPECT_EQ(result.vt, VT_EMPTY);
         return hr;
       }},
  };
  // Near misses of "secret": other case, one character short, one space too many. The empty and
  // the null key are refused by their length, before any check against the database.
  const BStr masters[] = {BStr(u"wrong"), BStr(u"Secret"), BStr(u"secre"), BStr(u"secret "),
                          BStr(u""), BStr()};
  for (const BStr& master : masters) {
    for (const auto& operation : operations) {
      SCOPED_TRACE(std::string(operation.name) + " with \"" +
                   (master.IsNull() ? "(null)" : Utf16ToUtf8(master.View())) + "\"");
      EXPECT_EQ(operation.call(master.Get()), DBE_BAD_PASSWORD);
    }
  }
  // The recorder is taken off before the counts are read, and so before it is destroyed at the end
  // of the test.
  db_.SetEventSink(nullptr);
  EXPECT_EQ(events.changed.load(), 0);

  std::string after;
  // Dump works under the right key, so this also shows that the connection still accepts it after
  // all the refusals.
  ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Userdata", &after));
  ASSERT_NO_FATAL_FAILURE(Dump(db_, u"Webforms", &after));
  EXPECT_EQ(after, before);
}

TEST_F(KeyStoreTest, ChangesFireDatabaseChangedOnceWithTheLockReleased) {
  ASSERT_EQ(Create(u"Userdata/Existing/Child", u"v"), S_OK);
  // The rows run in order and build on one another: New is made first and then written again, and
  // once Existing is deleted the later rows use it as the missing key.
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
    // An empty value changes nothing in the key but still gives one event, because WriteKey
    // announces each write that succeeds.
    int events;
  } cases[] = {
      {"CreateKey new", [&] { return Create(u"Userdata/New", u"v"); }, S_OK, 1},
      {"CreateKey existing, empty value", [&] { return Create(u"Userdata/New", u""); }, S_OK, 1},
      {"CreateLink", [&] { return Link(u"Userdata/Link", u"Userdata/New"); }, S_OK, 1},
      {"DeleteKey", [&] { return Delete(u"Userdata/Existing"); }, S_OK, 1},
      {"LookupKey",
       [&] {
         BStr value;
         return LookUp(db_, u"Userdata/New", &value);
       },
       S_OK, 0},
      {"ListKeyValues",
       [&] {
         Rows rows;
         return ListKeys(db_, u"Userdata", &rows);
       },
       S_OK, 0},
      {"LookupKey missing",
       [&] {
         BStr value;
         return LookUp(db_, u"Userdata/Existing", &value);
       },
       DBE_KEY_NOT_FOUND, 0},
      {"ListKeyValues missing",
       [&] {
         Rows rows;
         return ListKeys(db_, u"Userdata/Existing", &rows);
       },
       DBE_KEY_NOT_FOUND, 0},
      {"CreateKey bad path", [&] { return Create(u"x", u"v"); }, DBE_BAD_KEY_PATH, 0},
      {"CreateLink bad path", [&] { return Link(u"/", u"v"); }, DBE_BAD_KEY_PATH, 0},
      {"DeleteKey root", [&] { return Delete(u"Userdata"); }, DBE_DELETE_ROOT, 0},
      {"DeleteKey missing", [&] { return Delete(u"Userdata/Existing"); }, DBE_KEY_NOT_FOUND, 0},
      {"CreateKey wrong key",
       [&] { return db_.CreateKey(B(u"wrong").Get(), B(u"Userdata/W").Get(), B(u"v").Get()); },
       DBE_BAD_PASSWORD, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recorder per row starts its counts at zero. The sink is cleared again before the
    // recorder goes out of scope, so the connection never keeps a pointer to a dead one.
    EventRecorder events(&db_);
    db_.SetEventSink(&events);
    EXPECT_EQ(c.call(), c.expected);
    db_.SetEventSink(nullptr);
    EXPECT_EQ(events.changed.load(), c.events);
    EXPECT_EQ(events.logout.load(), 0);
    // Counted when a callback could not get the data lock from another thread; one such case means
    // that the event was fired too early.
    EXPECT_EQ(events.fired_with_lock_held.load(), 0);
  }
}

TEST_F(KeyStoreTest, ChangesStampLastModifiedAndReadsStampOnlyLastAccess) {
  // After January 2038, so that a 32-bit time would show.
  ScopedManualClock clock(2'200'000'000);
  // modifies and accesses say which of the two times a step must move. A listing moves neither,
  // and a failed lookup returns before it stamps the access.
  const struct {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT expected;
    bool modifies;
    bool accesses;
  } steps[] = {
      {"CreateKey", [&] { return Create(u"Userdata/Bank/Card", u"1234"); }, S_OK, true, true},
      {"LookupKey",
       [&] {
         BStr value;
         return LookUp(db_, u"Userdata/Bank/Card", &value);
       },
       S_OK, false, true},
      {"CreateLink", [&] { return Link(u"Userdata/Bank/Link", u"Userdata/Bank/Card"); }, S_OK,
       true, true},
      {"ListKeyValues",
       [&] {
         Rows rows;
         return ListKeys(db_, u"Userdata/Bank", &rows);
       },
       S_OK, false, false},
      {"LookupKey missing",
       [&] {
         BStr value;
         return LookUp(db_, u"Userdata/Bank/None", &value);
       },
       DBE_KEY_NOT_FOUND, false, false},
      {"DeleteKey", [&] { return Delete(u"Userdata/Bank/Link"); }, S_OK, true, true},
  };
  int64_t modified = 0;
  int64_t accessed = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    // A step of 100 seconds makes an unwanted stamp visible. CreateKey sets both times to
    // 2,200,000,100; LookupKey then moves LastAccess to 2,200,000,200 while LastModified stays.
    clock->Advance(100);
    ASSERT_EQ(step.call(), step.expected);
    if (step.modifies) modified = ClockNow();
    if (step.accesses) accessed = ClockNow();
    XmlDocument saved;
    // Saved after every step, so a Commit that stamped a time by itself would fail at the listing
    // or the missing key.
    ASSERT_NO_FATAL_FAILURE(CommitAndLoad(&saved));
    EXPECT_EQ(InfoValue(saved, "LastModified"), std::to_string(modified));
    EXPECT_EQ(InfoValue(saved, "LastAccess"), std::to_string(accessed));
    EXPECT_EQ(db_.last_modified(), modified);
  }
}

TEST_F(KeyStoreTest, WritersOnSeveralThreadsAreSerialised) {
  constexpr int kThreads = 4;
  constexpr int kKeysEach = 50;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // Threads write to folders of their own but share one connection, whose document has a single
    // current element. Without the lock one walk would move it in the middle of another and keys
    // would land in the wrong folder.
    writers.emplace_back([this, t] {
      const std::u16string folder = u"Userdata/Thread " + Utf8ToUtf16(std::to_string(t));
      for (int k = 0; k < kKeysEach; ++k) {
        const std::u16string key = folder + u"/Key " + Utf8ToUtf16(std::to_string(k));
        // The path is stored as the value, so a value that ended up in another key can be
        // recognised.
        EXPECT_EQ(Create(key, key), S_OK);
        Rows rows;
        EXPECT_EQ(ListKeys(db_, folder, &rows), S_OK);
        // No other thread writes into this folder, so after key k there are exactly k + 1 rows,
        // whatever the others do.
        EXPECT_EQ(rows.size(), static_cast<size_t>(k + 1));
      }
    });
  }
  // All writers have to finish before the totals are read.
  for (std::thread& writer : writers) writer.join();

  EXPECT_EQ(ListOf(u"Userdata").size(), static_cast<size_t>(kThreads));
  for (int t = 0; t < kThreads; ++t) {
    const std::u16string folder = u"Userdata/Thread " + Utf8ToUtf16(std::to_string(t));
    EXPECT_EQ(ListOf(folder).size(), static_cast<size_t>(kKeysEach));
    const std::u16string last = folder + u"/Key " + Utf8ToUtf16(std::to_string(kKeysEach - 1));
    EXPECT_EQ(ValueOf(last), Utf16ToUtf8(last));
  }
}

TEST_F(KeyStoreTest, ManySiblingsStayInCreationOrderThroughDeletions) {
  // Enough children that the document indexes them by name.
  std::vector<std::u16string> names;
  for (int i = 0; i < 40; ++i) names.push_back(u"Item " + Utf8ToUtf16(std::to_string(i)));
  for (const std::u16string& name : names) ASSERT_EQ(Create(u"Userdata/" + name, name), S_OK);

  // Takes the first, a middle and the last child, the places where a list of siblings and an index
  // by name could get out of step.
  for (int i : {0, 17, 39}) ASSERT_EQ(Delete(u"Userdata/" + names[i]), S_OK);
  // Made again after its removal, so it must come last in the listing and not return to its old
  // place.
  ASSERT_EQ(Create(u"Userdata/" + names[17], u"again"), S_OK);

  Rows expected;
  for (int i = 0; i < 40; ++i) {
    if (i != 0 && i != 17 && i != 39) expected.emplace_back(Utf16ToUtf8(names[i]), "2");
  }
  expected.emplace_back(Utf16ToUtf8(names[17]), "2");
  EXPECT_EQ(ListOf(u"Userdata"), expected);
  EXPECT_EQ(ValueOf(u"Userdata/" + names[17]), "again");
  // A neighbour of a deleted key must still be found under its own name with its own value.
  EXPECT_EQ(ValueOf(u"Userdata/" + names[38]), Utf16ToUtf8(names[38]));
  BStr value;
  // Deleted and not made again; an index that kept the old entry would still find it.
  EXPECT_EQ(LookUp(db_, u"Userdata/" + names[39], &value), DBE_KEY_NOT_FOUND);
}

}  // namespace
