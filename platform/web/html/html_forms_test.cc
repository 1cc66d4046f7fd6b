// Forms read and set as the form walker does: the form's fields by position, each probed for
// the text, option button and select interfaces in that order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/web/html/html_test_support.h"

namespace {

// The tests use the login form's fields by position: 0 user, 1 pw, 2 keep, 3 and 4 the two radios,
// 5 h, 6 lang, 7 note, 8 go. The method in capitals, the relative action and the spaces around
// "de" are there to be normalised when read.
constexpr char kPage[] =
    "<html><body><form name=login action=go.cgi method=POST>"
    "<input name=user value=bob><input type=password name=pw>"
    "<input type=checkbox name=keep checked><input type=radio name=r value=a checked>"
    "<input type=radio name=r value=b><input type=hidden name=h value=x>"
    "<select name=lang><option>en</option><option selected> de </option></select>"
    "<textarea name=note>hi</textarea><input type=submit name=go value=Go>"
    "</form><form name=other><input name=q></form></body></html>";

using Fields = std::vector<std::pair<std::string, std::string>>;

// VARIANT_TRUE is the number -1, not 1, hence the text.
std::string StatusText(VARIANT_BOOL status) { return status == VARIANT_TRUE ? "-1" : "0"; }

// The fields of a form and their values, by the walker's rules.
Fields ReadFields(IHTMLFormElement* form) {
  Fields fields;
  // A field that answers none of the three interfaces, such as the text area, adds nothing to the
  // result.
  for (int32_t i = 0; i < LengthOf(form); ++i) {
    ComPtr<IDispatch> element = ItemAt(form, i);
    if (auto text = element.As<IHTMLInputTextElement>()) {
      fields.emplace_back(ReadText(text.Get(), &IHTMLInputTextElement::get_name),
                          ReadText(text.Get(), &IHTMLInputTextElement::get_value));
    } else if (auto button = element.As<IHTMLOptionButtonElement>()) {
      std::string type = ReadText(button.Get(), &IHTMLOptionButtonElement::get_type);
      // Hidden fields and submit buttons answer the option-button interface too, so the type has
      // to decide. Without this check "h" and "go" would be listed with a status.
      if (type != "checkbox" && type != "radio") continue;
      VARIANT_BOOL status = VARIANT_FALSE;
      EXPECT_EQ(button->get_status(&status), S_OK);
      fields.emplace_back(ReadText(button.Get(), &IHTMLOptionButtonElement::get_name), StatusText(status));
    } else if (auto select = element.As<IHTMLSelectElement>()) {
      std::string name = ReadText(select.Get(), &IHTMLSelectElement::get_name);
      for (int32_t k = 0; k < LengthOf(select.Get()); ++k) {
        auto option = ItemAt(select.Get(), k).As<IHTMLOptionElement>();
        if (!option) continue;
        VARIANT_BOOL selected = VARIANT_FALSE;
        EXPECT_EQ(option->get_selected(&selected), S_OK);
        // A select gives one entry for each option, such as "lang[en]" with "0" and "lang[de]"
        // with "-1".
        fields.emplace_back(name + "[" + ReadText(option.Get(), &IHTMLOptionElement::get_text) + "]",
                            StatusText(selected));
      }
    }
  }
  return fields;
}

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ComPtr<IHTMLElementCollection> all;
    ASSERT_EQ(document_->get_all(all.Receive()), S_OK);
    // Found the way the walker finds them: every element asked for IHTMLFormElement.
    for (int32_t i = 0; i < LengthOf(all.Get()); ++i)
      if (auto form = ItemAt(all.Get(), i).As<IHTMLFormElement>()) forms_.push_back(form);
    // The tests index forms_ without checking it. A fatal failure in SetUp keeps the test body
    // from running.
    ASSERT_EQ(forms_.size(), 2u);
  }
  ComPtr<IDispatch> Field(int32_t index) { return ItemAt(forms_[0].Get(), index); }

  // Declared before document_, which is built over it.
  std::shared_ptr<Document> model_ = Document::Parse(kPage, "http://example.test/a/form.html");
  ComPtr<IHTMLDocument2> document_ = DocumentOver(model_);
  std::vector<ComPtr<IHTMLFormElement>> forms_;
};

TEST_F(FormsTest, FormsAndFieldsReadAsTheWalkerSeesThem) {
  IHTMLFormElement* login = forms_[0].Get();
  EXPECT_EQ(ReadText(login, &IHTMLFormElement::get_name), "login");
  EXPECT_EQ(ReadText(login, &IHTMLFormElement::get_action), "http://example.test/a/go.cgi");
  EXPECT_EQ(ReadText(login, &IHTMLFormElement::get_method), "post");
  // Nine fields but seven entries below: the hidden field, the text area and the submit button
  // give none, and the select gives two.
  EXPECT_EQ(LengthOf(login), 9);
  const Fields expected = {{"user", "bob"}, {"pw", ""},         {"keep", "-1"},     {"r", "-1"},
                           {"r", "0"},      {"lang[en]", "0"}, {"lang[de]", "-1"}};
  EXPECT_EQ(ReadFields(login), expected);
  EXPECT_EQ(ReadFields(forms_[1].Get()), (Fields{{"q", ""}}));

  // A field knows its form (the same object), and an option its select's form.
  ComPtr<IHTMLFormElement> owner;
  ASSERT_EQ(Field(0).As<IHTMLInputTextElement>()->get_form(owner.Receive()), S_OK);
  // Compared as IUnknown, the one interface whose pointer stands for the object's identity.
  EXPECT_TRUE(owner.As<IUnknown>() == forms_[0].As<IUnknown>());
}

TEST_F(FormsTest, SettingFieldsChangesWhatIsReadAndSerialised) {
  BStr alice = BStr::FromUtf8("alice");
  ASSERT_EQ(Field(0).As<IHTMLInputTextElement>()->put_value(alice.Get()), S_OK);
  ASSERT_EQ(Field(2).As<IHTMLOptionButtonElement>()->put_status(VARIANT_FALSE), S_OK);
  // Setting the second radio has to clear the first, as both are named "r" in one form. Field 3 is
  // never set here, yet it is expected to read "0".
  ASSERT_EQ(Field(4).As<IHTMLOptionButtonElement>()->put_status(VARIANT_TRUE), S_OK);
  auto select = Field(6).As<IHTMLSelectElement>();
  // The select holds a single choice, so selecting "en" has to unselect "de".
  ASSERT_EQ(ItemAt(select.Get(), 0).As<IHTMLOptionElement>()->put_selected(VARIANT_TRUE), S_OK);

  const Fields expected = {{"user", "alice"}, {"pw", ""},         {"keep", "0"},     {"r", "0"},
                           {"r", "-1"},       {"lang[en]", "-1"}, {"lang[de]", "0"}};
  EXPECT_EQ(ReadFields(forms_[0].Get()), expected);
  // Starts at -1, so that the 0 expected below can only come from the call.
  LONG selected_index = -1;
  ASSERT_EQ(select->get_selectedIndex(&selected_index), S_OK);
  EXPECT_EQ(selected_index, 0);

  // The markup follows the state: the new value is written out, the cleared box loses its checked
  // attribute and the second radio gains one.
  std::string page = model_->Serialize();
  EXPECT_NE(page.find("name=\"user\" value=\"alice\""), std::string::npos) << page;
  EXPECT_EQ(page.find("name=\"keep\" checked"), std::string::npos) << page;
  EXPECT_NE(page.find("value=\"b\" checked"), std::string::npos) << page;
}

// item(name[, index]) of a form: one field by its name or id is the element, several a
// collection, an index picks among them; renaming a field moves it.
TEST_F(FormsTest, FieldsFoundByNameOrIdThroughTheFormsItem) {
  IHTMLFormElement* login = forms_[0].Get();
  // The VARIANT borrows its string from `text`, which outlives the call. S_OK is expected even for
  // a name that finds nothing, and the null pointer returned then tells the caller so.
  auto by_name = [&](const char* name, VARIANT index) {
    BStr text = BStr::FromUtf8(name);
    VARIANT wanted;
    VariantInit(&wanted);
    wanted.vt = VT_BSTR;
    wanted.bstrVal = text.Get();
    ComPtr<IDispatch> found;
    EXPECT_EQ(login->item(wanted, index, found.Receive()), S_OK) << name;
    return found;
  };
  VARIANT none;
  VariantInit(&none);

  ComPtr<IDispatch> user = by_name("user", none);
  ASSERT_TRUE(user.As<IHTMLInputTextElement>());
  EXPECT_TRUE(user.As<IUnknown>() == Field(0).As<IUnknown>());
  ComPtr<IHTMLElementCollection> radios = by_name("r", none).As<IHTMLElementCollection>();
  ASSERT_TRUE(radios);
  EXPECT_EQ(LengthOf(radios.Get()), 2);
  EXPECT_TRUE(ItemAt(radios.Get(), 1).As<IUnknown>() == Field(4).As<IUnknown>());
  // The index counts from 0 among the matches, not among all fields: 1 is the second "r", which is
  // field 4, and 2 is past the end and gives null.
  EXPECT_TRUE(by_name("r", IntVariant(1)).As<IUnknown>() == Field(4).As<IUnknown>());
  EXPECT_FALSE(by_name("r", IntVariant(2)));
  EXPECT_FALSE(by_name("q", none)) << "a field of the other form";

  // The nodes are changed directly in the model, behind the form object's back, so its lookup by
  // name has to follow changes it did not make.
  const std::vector<Node*> fields = model_->Forms()[0]->Elements();
  fields[0]->SetAttribute("id", "login-user");
  fields[1]->SetAttribute("name", "user");  // the password field
  EXPECT_TRUE(by_name("login-user", none).As<IUnknown>() == Field(0).As<IUnknown>());
  // Field 0 has gained an id but kept its name, so "user" now matches fields 0 and 1, and nothing
  // is left under "pw".
  ComPtr<IHTMLElementCollection> users = by_name("user", none).As<IHTMLElementCollection>();
  ASSERT_TRUE(users);
  EXPECT_EQ(LengthOf(users.Get()), 2);
  EXPECT_FALSE(by_name("pw", none));
}

TEST_F(FormsTest, FieldsAreReachedByNameThroughInvoke) {
  ComPtr<IDispatch> user = Field(0);
  Variant value("carol");
  ASSERT_EQ(PutByName(user.Get(), u"value", value.Get()), S_OK);
  Variant read;
  ASSERT_EQ(GetByName(user.Get(), u"value", read.Receive()), S_OK);
  EXPECT_EQ(Utf16ToUtf8(BstrView(read->bstrVal)), "carol");

  ASSERT_EQ(PutByName(Field(2).Get(), u"status", Variant(false).Get()), S_OK);
  // All() counts every element from 0: html, head, body, form, user, pw and then the checkbox at
  // 6. The head counts although the page does not write one.
  EXPECT_FALSE(model_->All()[6]->Status());

  // A put without the put's named argument is refused.
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"value")};
  ASSERT_EQ(user->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  // A property put has to mark its value as the named argument DISPID_PROPERTYPUT. Here the value
  // is added without a name, so the call must fail although the value itself is good.
  DispatchArguments unnamed;
  unnamed.Add(value);
  EXPECT_EQ(user->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, unnamed.Get(), nullptr, nullptr,
                         nullptr),
            DISP_E_PARAMNOTFOUND);
}

}  // namespace
