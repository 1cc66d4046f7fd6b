/*
 * Checks forms and fields through parsed markup: which type each input reports, which fields a
 * form lists and finds by name, and how values, checked states and selections are read and
 * changed. Fields are reached by id or through their form, changed with the Put methods and then
 * read back, often as markup too, because that is where a field's state has to show. Small helpers
 * turn lists of fields or options into plain values that can be compared at once.
 */
#include <gtest/gtest.h>

#include "platform/web/dom/document.h"

namespace {

// One input's markup with the type it should report and which of the two groups it falls in. A row
// may set neither flag, as for hidden fields and push buttons, but no row sets both.
struct InputKind {
  const char* markup;
  const char* type;
  bool text_input;
  bool option_button;
};

// Besides the plain types, the rows cover a missing type, an unknown one and mixed case, such as
// TEXT and Checkbox.
const InputKind kInputKinds[] = {
    {"<input>", "text", true, false},
    {"<input type=TEXT>", "text", true, false},
    {"<input type=bogus>", "text", true, false},
    {"<input type=password>", "password", true, false},
    {"<input type=email>", "email", true, false},
    {"<input type=search>", "search", true, false},
    {"<input type=tel>", "tel", true, false},
    {"<input type=url>", "url", true, false},
    {"<input type=number>", "number", true, false},
    {"<input type=hidden>", "hidden", false, false},
    {"<input type=submit>", "submit", false, false},
    {"<input type=button>", "button", false, false},
    {"<input type=reset>", "reset", false, false},
    {"<input type=file>", "file", false, false},
    {"<input type=date>", "date", false, false},
    {"<input type=Checkbox>", "checkbox", false, true},
    {"<input type=radio>", "radio", false, true},
};

TEST(FormControlsTest, InputKinds) {
  for (const InputKind& c : kInputKinds) {
    auto document = Document::Parse(std::string("<form>") + c.markup + "</form>", "http://example.com/");
    Node* input = document->ElementsOfKind(ElementKind::kInput).at(0);
    EXPECT_EQ(input->Type(), c.type) << c.markup;
    EXPECT_EQ(input->IsTextInput(), c.text_input) << c.markup;
    EXPECT_EQ(input->IsOptionButton(), c.option_button) << c.markup;
  }
}

// The first form lists its own fields except the image button, and also "late", which stands after
// it but names f1. "outside" has no form, and "lost" names an id that does not exist.
TEST(FormControlsTest, FormElementsInDocumentOrderWithFormAttribute) {
  auto document = Document::Parse(
      "<form id=f1 name=login><input name=a><p><select name=s><option>x</select></p><input type=image name=img>"
      "<textarea name=t></textarea><button name=b>go</button></form>"
      "<input name=outside><input name=late form=f1><input name=lost form=nowhere>"
      "<table><tr><td><form name=second><input name=c></form></td></tr></table>",
      "http://example.com/");
  std::vector<Node*> forms = document->Forms();
  ASSERT_EQ(forms.size(), 2u);
  EXPECT_EQ(forms[0]->Name(), "login");
  std::vector<std::string> names;
  for (Node* field : forms[0]->Elements()) names.push_back(field->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "s", "t", "b", "late"}));
  ASSERT_EQ(forms[1]->Elements().size(), 1u);
  EXPECT_EQ(forms[1]->Elements()[0]->Name(), "c");
  // The last element is the field "c", so this checks the way back from a field to its form inside
  // a table.
  EXPECT_EQ(document->All().back()->Form(), forms[1]);
  // The inputs are a, img, outside, late, lost and c, so index 2 is "outside" and index 4 is
  // "lost". The image button counts here although its form does not list it.
  EXPECT_EQ(document->ElementsOfKind(ElementKind::kInput)[2]->Form(), nullptr);  // outside
  EXPECT_EQ(document->ElementsOfKind(ElementKind::kInput)[4]->Form(), nullptr);  // lost
}

std::vector<std::string> NamesOf(const std::vector<Node*>& fields) {
  std::vector<std::string> names;
  for (const Node* field : fields) names.push_back(field->Name());
  return names;
}

// A form's fields by id or name: each field once per key, in document order.
TEST(FormControlsTest, FormElementsNamedByIdOrName) {
  auto document = Document::Parse(
      "<form id=f><input id=x name=a><input name=x><input id=b name=b><input id=c><input name=d></form>"
      "<input name=x form=f><input name=x>",
      "http://example.com/");
  const Node* form = document->Forms().at(0);
  // The first match has the id x but the name a, the second only the name x, and the third stands
  // outside and joins through form=f. The last input of the markup is also called x but has no
  // form.
  EXPECT_EQ(NamesOf(form->ElementsNamed("x")), (std::vector<std::string>{"a", "x", "x"}));
  EXPECT_EQ(NamesOf(form->ElementsNamed("b")), (std::vector<std::string>{"b"}));
  // The empty key finds fields lacking an id or a name: the second, the one with only the id c, d,
  // and the outer x. The field with id=b and name=b has both and stays out.
  EXPECT_EQ(NamesOf(form->ElementsNamed("")), (std::vector<std::string>{"x", "", "d", "x"}));
  EXPECT_TRUE(form->ElementsNamed("missing").empty());
  EXPECT_TRUE(document->GetElementById("c")->ElementsNamed("c").empty());  // not a form
}

// What a form has worked out of its fields follows every change of an attribute that
// decides them, on the form or on any element, and ignores the others.
TEST(FormControlsTest, FormElementsFollowTheAttributesThatDecideThem) {
  // One change to the document and the fields expected after it. The functions are lambdas without
  // captures, so they fit a plain function pointer and get all they need from the document.
  struct Case {
    const char* what;
    void (*change)(Document& document);
    std::vector<std::string> names;  // of the form's fields after the change
    std::vector<std::string> named;  // of its fields named "n" after the change
  } cases[] = {
      {"nothing", [](Document&) {}, {"a", "n", "late"}, {"n"}},
      {"a field's type", [](Document& d) { d.GetElementById("ia")->SetAttribute("TYPE", "image"); },
       {"n", "late"}, {"n"}},
      {"a field's name", [](Document& d) { d.GetElementById("ia")->SetAttribute("name", "n"); },
       {"n", "n", "late"}, {"n", "n"}},
      {"a field's name removed", [](Document& d) { d.GetElementById("in")->RemoveAttribute("name"); },
       {"a", "", "late"}, {}},
      {"a field's id", [](Document& d) { d.GetElementById("ia")->SetAttribute("id", "n"); },
       {"a", "n", "late"}, {"a", "n"}},
      {"a field's form attribute", [](Document& d) { d.GetElementById("ia")->SetAttribute("form", "none"); },
       {"n", "late"}, {"n"}},
      {"a form attribute removed", [](Document& d) { d.GetElementById("lost")->RemoveAttribute("form"); },
       {"a", "n", "lost", "late"}, {"n"}},
      {"the form's id", [](Document& d) { d.Forms()[0]->SetAttribute("id", "g"); }, {"a", "n"}, {"n"}},
      {"a value", [](Document& d) { d.GetElementById("in")->PutValue("typed"); }, {"a", "n", "late"}, {"n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Parsed afresh for each case, so one change cannot affect the next.
    auto document = Document::Parse(
        "<form id=f><input id=ia name=a><input id=in name=n><input id=lost name=lost form=none></form>"
        "<input name=late form=f>",
        "http://example.com/");
    const Node* form = document->Forms().at(0);
    // These reads do more than check the start: they fill the form's list and its index by name,
    // so the same reads after the change would show up a cache that was wrongly kept.
    ASSERT_EQ(NamesOf(form->Elements()), (std::vector<std::string>{"a", "n", "late"}));
    ASSERT_EQ(NamesOf(form->ElementsNamed("n")), (std::vector<std::string>{"n"}));
    // For example, when the form's id becomes "g", "late" still names "f" and drops out of the
    // list, while the fields inside stay.
    c.change(*document);
    EXPECT_EQ(NamesOf(form->Elements()), c.names);
    EXPECT_EQ(NamesOf(form->ElementsNamed("n")), c.named);
  }
}

TEST(FormControlsTest, ValuesReadSetAndSerialised) {
  auto document = Document::Parse(
      "<form><input id=q name=q value=\"first\"><input id=e name=e>"
      "<textarea id=t name=t>line &amp; more</textarea></form>",
      "http://example.com/");
  Node* q = document->GetElementById("q");
  Node* e = document->GetElementById("e");
  Node* t = document->GetElementById("t");
  EXPECT_EQ(q->Value(), "first");
  // A text input without a value attribute reads as empty, unlike a check box, which reads as
  // "on".
  EXPECT_EQ(e->Value(), "");
  EXPECT_EQ(t->Value(), "line & more");
  q->PutValue("a \"b\" & c");
  e->PutValue("typed");
  t->PutValue("<new>\ntext");
  EXPECT_EQ(q->Value(), "a \"b\" & c");
  EXPECT_EQ(t->Value(), "<new>\ntext");
  // The new values appear in the markup itself. In an attribute the quotes are escaped, while the
  // text area's content has its angle brackets escaped and its old text replaced.
  EXPECT_EQ(document->Forms()[0]->InnerHTML(),
            "<input id=\"q\" name=\"q\" value=\"a &quot;b&quot; &amp; c\"><input id=\"e\" name=\"e\" value=\"typed\">"
            "<textarea id=\"t\" name=\"t\">&lt;new&gt;\ntext</textarea>");
}

// Three radio buttons form the group "g" of the first form: r1 and r2 inside it, and r5 through
// its form attribute. r3 has another name and r4 another form, so neither may change when a member
// of the group is checked.
TEST(FormControlsTest, CheckBoxesAndRadioGroups) {
  auto document = Document::Parse(
      "<form id=f><input type=checkbox id=c1 name=c checked><input type=checkbox id=c2 name=c>"
      "<input type=radio id=r1 name=g checked><input type=radio id=r2 name=g><input type=radio id=r3 name=other checked>"
      "</form><form><input type=radio id=r4 name=g checked></form>"
      "<input type=radio id=r5 name=g form=f>",
      "http://example.com/");
  auto get = [&](const char* id) { return document->GetElementById(id); };
  EXPECT_TRUE(get("c1")->Status());
  EXPECT_FALSE(get("c2")->Status());
  // No value attribute was given, so the box reports the default "on".
  EXPECT_EQ(get("c2")->Value(), "on");

  get("c2")->PutStatus(true);  // check boxes are independent
  EXPECT_TRUE(get("c1")->Status());
  EXPECT_TRUE(get("c2")->Status());
  get("c1")->PutStatus(false);
  EXPECT_FALSE(get("c1")->Status());

  get("r2")->PutStatus(true);  // the group is the name within the form
  EXPECT_FALSE(get("r1")->Status());
  EXPECT_TRUE(get("r2")->Status());
  EXPECT_TRUE(get("r3")->Status());
  EXPECT_TRUE(get("r4")->Status());
  get("r5")->PutStatus(true);  // in the first form by its form attribute
  // r5 stands outside the form in the markup, yet checking it clears r2, because both have the
  // same Form().
  EXPECT_FALSE(get("r2")->Status());
  EXPECT_TRUE(get("r4")->Status());

  // Unchecking removes the attribute altogether, since its mere presence means checked; checking
  // adds it at the end with an empty value.
  EXPECT_EQ(get("c1")->OuterHTML(), "<input type=\"checkbox\" id=\"c1\" name=\"c\">");
  EXPECT_EQ(get("r5")->OuterHTML(), "<input type=\"radio\" id=\"r5\" name=\"g\" form=\"f\" checked=\"\">");
  // Status is for option buttons only.
  auto text = Document::Parse("<input id=x>", "http://example.com/");
  // On a text input the call is ignored and leaves no stray attribute behind.
  text->GetElementById("x")->PutStatus(true);
  EXPECT_FALSE(text->GetElementById("x")->Status());
  EXPECT_FALSE(text->GetElementById("x")->HasAttribute("checked"));
}

// Asks Selected() and not the attribute, so the result includes the first option that a single
// select shows when nothing is marked.
std::vector<bool> SelectedStates(const Node& select) {
  std::vector<bool> states;
  for (const Node* option : select.Options()) states.push_back(option->Selected());
  return states;
}

// Goes through one select step by step, each expectation building on the change before it, so the
// order of the steps matters.
TEST(FormControlsTest, SingleChoiceSelect) {
  auto document = Document::Parse(
      "<select id=s name=size><option>S<option value=m>  M\n size </option><optgroup><option>L</optgroup></select>"
      "<select id=two><option selected>a<option selected>b</select>",
      "http://example.com/");
  Node* select = document->GetElementById("s");
  std::vector<Node*> options = select->Options();
  ASSERT_EQ(options.size(), 3u);
  // Spaces and the line break are collapsed for Text(), while the markup checked further down
  // keeps them as they were written.
  EXPECT_EQ(options[1]->Text(), "M size");
  EXPECT_EQ(options[1]->Value(), "m");
  // Without a value attribute the option's text serves as its value.
  EXPECT_EQ(options[2]->Value(), "L");
  // The option sits in an optgroup, and the select is still found one level further up.
  EXPECT_EQ(options[2]->SelectOf(), select);
  EXPECT_EQ(select->Type(), "select-one");
  // Nothing marked: the first option shows as selected.
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{true, false, false}));
  options[2]->PutSelected(true);
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{false, false, true}));
  options[1]->PutSelected(true);
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(select->Value(), "m");
  // Only the option chosen last carries the attribute; the earlier mark on "L" has gone from the
  // markup.
  EXPECT_EQ(select->InnerHTML(),
            "<option>S</option><option value=\"m\" selected=\"\">  M\n size </option><optgroup><option>L</option>"
            "</optgroup>");
  // Takes away the only mark, so the select goes back to showing its first option.
  options[1]->PutSelected(false);
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{true, false, false}));
  // Several marked: the last one wins.
  EXPECT_EQ(SelectedStates(*document->GetElementById("two")), (std::vector<bool>{false, true}));
}

// With multiple, marking an option leaves the others alone and each answers only for its own
// attribute. The first option reads as not selected from the start, since nothing falls back to it
// here.
TEST(FormControlsTest, MultipleChoiceSelect) {
  auto document = Document::Parse("<select id=s multiple><option>a<option selected>b<option>c</select>",
                                  "http://example.com/");
  Node* select = document->GetElementById("s");
  EXPECT_EQ(select->Type(), "select-multiple");
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{false, true, false}));
  select->Options()[2]->PutSelected(true);
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{false, true, true}));
  select->Options()[1]->PutSelected(false);
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{false, false, true}));
  // Clearing an option that was not marked changes nothing, neither for it nor for the others.
  select->Options()[0]->PutSelected(false);
  EXPECT_EQ(SelectedStates(*select), (std::vector<bool>{false, false, true}));
}

}  // namespace
