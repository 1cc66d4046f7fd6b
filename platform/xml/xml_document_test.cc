/*
 * Checks XmlDocument from outside: loading from text and files, child and attribute look-ups,
 * edits, and what saving writes back. Each test loads a document into the fixture and compares its
 * answers with literals, with the bytes of the saved file or with a slower search through
 * ChildNodes. SelectChild gets the closest attention: it is tried on a small and a large parent,
 * with nodes added and removed between look-ups, because an answer from an outdated index could
 * still look plausible. Node handles belong to the tree they came from, so they are fetched again
 * after another load.
 */
#include "platform/xml/xml_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "testing/test_home.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemplate =
    "<?xml version='1.0' encoding='UTF-8'?><!-- Orvane Tavisko Database --><TKDB><DBInfo></DBInfo>"
    "<Userdata></Userdata><Webforms></Webforms></TKDB>";

class XmlDocumentTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  std::string Write(const std::string& name, std::string_view content) const {
    std::string path = PathOf(name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller loads it. An existing file of that name is overwritten.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Attribute(XmlNode element, std::string_view name) const {
    std::string value;
    // ASSERT macros need a function returning void, so a missing attribute is only recorded here,
    // and the caller carries on with whatever the string then holds.
    EXPECT_TRUE(doc_.GetAttribute(element, name, &value)) << name;
    return value;
  }
  // The answer SelectChild must give, found the slow way.
  XmlNode FirstByScan(XmlNode parent, std::string_view name) const {
    // Compares every name in order without calling SelectChild, so a wrong index can't affect this
    // answer.
    for (XmlNode node : doc_.ChildNodes(parent))
      if (node.IsElement() && node.Name() == name) return node;
    return XmlNode();
  }
  std::vector<std::string> ChildNames(XmlNode parent) const {
    std::vector<std::string> names;
    // Text and comments become "#", which can't be an element name, so their places in the order
    // are checked along with the elements.
    for (XmlNode node : doc_.ChildNodes(parent)) names.emplace_back(node.IsElement() ? node.Name() : "#");
    return names;
  }

  TestFolder test_folder_{"tkxml"};
  // Members are initialised in declaration order, so this must stay below test_folder_, from which
  // it takes its value.
  const std::string folder_ = test_folder_.path();
  XmlDocument doc_;
};

TEST_F(XmlDocumentTest, SaveKeepsDeclarationAndCommentsAsTheDocumentHoldsThem) {
  ASSERT_EQ(doc_.LoadText(kTemplate), XmlLoadResult::kLoaded);
  EXPECT_EQ(doc_.DocumentElement().Name(), "TKDB");
  EXPECT_EQ(ChildNames(doc_.DocumentElement()), (std::vector<std::string>{"DBInfo", "Userdata", "Webforms"}));

  std::string path = PathOf("db.xml");
  ASSERT_EQ(doc_.Save(path), ERROR_SUCCESS);
  std::string saved = Read(path);
  EXPECT_EQ(saved, doc_.SaveToString());
  EXPECT_EQ(saved.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- Orvane Tavisko Database --><TKDB>"), 0u)
      << saved;
  EXPECT_EQ(saved.find("<?xml", 1), std::string::npos) << "a second declaration";
  EXPECT_EQ(saved.find('\n'), std::string::npos) << "indentation added";
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  XmlDocument reloaded;
  ASSERT_EQ(reloaded.Load(path), XmlLoadResult::kLoaded);
  EXPECT_EQ(reloaded.SaveToString(), saved);

  ASSERT_EQ(doc_.LoadText("<a><b/></a>"), XmlLoadResult::kLoaded);
  EXPECT_EQ(doc_.SaveToString().find("<a>"), 0u) << "no declaration is added";
}

TEST_F(XmlDocumentTest, RefusedFilesLeaveTheDocumentEmpty) {
  struct Case {
    const char* what;
    std::string path;
  };
  std::string oversized = PathOf("oversized.xml");
  int fd = ::open(oversized.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // Sparse: no disk is used and nothing may be read to refuse it.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(XmlDocument::kMaxFileSize + 1)), 0);
  ::close(fd);
  // The cases run from malformed text through encodings other than UTF-8 to paths that hold no
  // readable file. The expected result is the same for all, so callers can't tell a missing file
  // from a broken one by it.
  const Case cases[] = {
      {"not XML", Write("text.xml", "just some words")},
      {"truncated", Write("truncated.xml", "<TKDB><DBInfo></DBInfo><Userdata>")},
      {"empty", Write("empty.xml", "")},
      {"only a comment", Write("comment.xml", "<?xml version='1.0'?><!-- nothing -->")},
      {"Latin-1 declared", Write("latin1.xml", "<?xml version='1.0' encoding='ISO-8859-1'?><TKDB/>")},
      {"UTF-16 declared", Write("utf16.xml", "<?xml version='1.0' encoding='UTF-16'?><TKDB/>")},
      {"missing", PathOf("missing.xml")},
      {"a folder", folder_},
      {"over the size limit", oversized},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A good document is loaded before each case; otherwise the emptiness checks could pass merely
    // because nothing had been loaded yet.
    ASSERT_EQ(doc_.LoadText(kTemplate), XmlLoadResult::kLoaded);
    EXPECT_EQ(doc_.Load(c.path), XmlLoadResult::kParseFailed);
    EXPECT_TRUE(doc_.DocumentElement().IsNull());
    EXPECT_EQ(doc_.SaveToString(), "");
  }
  EXPECT_EQ(doc_.LoadText("<TKDB>"), XmlLoadResult::kParseFailed);
  EXPECT_TRUE(doc_.DocumentElement().IsNull());
}

TEST_F(XmlDocumentTest, AcceptsUtf8InAnyCaseOrNoEncoding) {
  for (std::string declaration : {"<?xml version='1.0' encoding='UTF-8'?>", "<?xml version='1.0' encoding='utf-8'?>",
                                  "<?xml version='1.0' encoding='Utf-8'?>", "<?xml version='1.0'?>", ""}) {
    SCOPED_TRACE(declaration);
    EXPECT_EQ(doc_.Load(Write("db.xml", declaration + "<TKDB/>")), XmlLoadResult::kLoaded);
    EXPECT_EQ(doc_.DocumentElement().Name(), "TKDB");
  }
}

TEST_F(XmlDocumentTest, MillionDeepNestingLoadsSearchesSavesAndFrees) {
  // Deep enough that code recursing once per level would be likely to exhaust the stack, whether
  // it parses, saves or frees. The text has 3,000,000 bytes of opening tags, 7 for the leaf and
  // 4,000,000 of closing tags.
  constexpr int kDepth = 1000000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += "<a>";
  text += "<leaf/>";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  std::string path = Write("deep.xml", text);

  ASSERT_EQ(doc_.Load(path), XmlLoadResult::kLoaded);
  XmlNode node = doc_.DocumentElement();
  // The document element is already depth 1, so 999,999 steps lead to the innermost a, the one
  // that holds the leaf.
  for (int depth = 1; depth < kDepth; ++depth) node = doc_.SelectChild(node, "a");
  ASSERT_FALSE(node.IsNull());
  EXPECT_FALSE(doc_.SelectChild(node, "leaf").IsNull());

  std::string saved = PathOf("saved.xml");
  ASSERT_EQ(doc_.Save(saved), ERROR_SUCCESS);
  EXPECT_EQ(Read(saved), text);

  // Removing the deep subtree, then dropping a deep document by loading another.
  XmlNode top = doc_.DocumentElement();
  ASSERT_TRUE(doc_.RemoveChild(top, doc_.SelectChild(top, "a")));
  EXPECT_FALSE(top.HasChildNodes());
  ASSERT_EQ(doc_.Load(saved), XmlLoadResult::kLoaded);
  ASSERT_EQ(doc_.LoadText(kTemplate), XmlLoadResult::kLoaded);
}

TEST_F(XmlDocumentTest, ChildNodesKeepDocumentOrderWithoutWhitespaceOnlyText) {
  // The whitespace before a and after b stands alone and is dropped. The line break before the
  // word "text" shares a node with other characters, so that node stays, giving a, text, comment,
  // b.
  ASSERT_EQ(doc_.LoadText("<r>\n  <a/>\n  text<!-- note --><b/>\n</r>"), XmlLoadResult::kLoaded);
  EXPECT_EQ(ChildNames(doc_.DocumentElement()), (std::vector<std::string>{"a", "#", "#", "b"}));
}

// Children e0..e{n/2-1} twice over, with text and comments between them, so that each
// name has a first and a second element.
std::string ParentWithDuplicates(int children) {
  // The count must be even and at least 2: with 1, children / 2 is 0 and the remainder divides by
  // zero, and a larger odd count gives e0 a third element. For 10, pos 0 to 4 go to e0 to e4, and
  // pos 5 to 9 to the same names again.
  std::string text = "<r>";
  for (int i = 0; i < children; ++i)
    text += "<e" + std::to_string(i % (children / 2)) + " pos='" + std::to_string(i) + "'/>t<!--c-->";
  return text + "</r>";
}

class SelectChildTest : public XmlDocumentTest, public ::testing::WithParamInterface<int> {};

// 10 children are scanned, 100 go through the index.
INSTANTIATE_TEST_SUITE_P(BelowAndAboveIndexThreshold, SelectChildTest, ::testing::Values(10, 100));

TEST_P(SelectChildTest, FindsTheFirstOfDuplicateNames) {
  const int children = GetParam();
  const int half = children / 2;
  ASSERT_EQ(doc_.LoadText(ParentWithDuplicates(children)), XmlLoadResult::kLoaded);
  XmlNode r = doc_.DocumentElement();
  for (int i = 0; i < half; ++i)
    EXPECT_EQ(Attribute(doc_.SelectChild(r, "e" + std::to_string(i)), "pos"), std::to_string(i));
  EXPECT_TRUE(doc_.SelectChild(r, "missing").IsNull());
  // Every child's name starts with e, so a match on a mere prefix would show here.
  EXPECT_TRUE(doc_.SelectChild(r, "e").IsNull());

  // With 10 children this is the e4 at pos 4. Once it is removed, the look-up must move on to the
  // second e4 at pos 9, and when that goes too it must find nothing.
  XmlNode last = doc_.SelectChild(r, "e" + std::to_string(half - 1));
  ASSERT_TRUE(doc_.RemoveChild(r, last));
  EXPECT_EQ(Attribute(doc_.SelectChild(r, "e" + std::to_string(half - 1)), "pos"), std::to_string(children - 1));
  ASSERT_TRUE(doc_.RemoveChild(r, doc_.SelectChild(r, "e" + std::to_string(half - 1))));
  EXPECT_TRUE(doc_.SelectChild(r, "e" + std::to_string(half - 1)).IsNull());

  XmlNode appended = doc_.AppendElement(r, "e" + std::to_string(half - 1));
  EXPECT_EQ(doc_.SelectChild(r, "e" + std::to_string(half - 1)), appended);
  // A third e0, placed last. It must not displace the first, and becomes the answer only when the
  // two from the loaded text, pos 0 and 5 for 10 children, are gone.
  XmlNode duplicate = doc_.AppendElement(r, "e0");
  EXPECT_EQ(Attribute(doc_.SelectChild(r, "e0"), "pos"), "0");
  ASSERT_TRUE(doc_.RemoveChild(r, doc_.SelectChild(r, "e0")));
  ASSERT_TRUE(doc_.RemoveChild(r, doc_.SelectChild(r, "e0")));
  EXPECT_EQ(doc_.SelectChild(r, "e0"), duplicate);
}

TEST_P(SelectChildTest, AgreesWithAScanThroughRandomEdits) {
  const int children = GetParam();
  ASSERT_EQ(doc_.LoadText(ParentWithDuplicates(children)), XmlLoadResult::kLoaded);
  XmlNode r = doc_.DocumentElement();
  // The seed is fixed for each child count and the standard defines the output of mt19937, so a
  // failing step can be reproduced by running the test again.
  std::mt19937 random(children);
  // The names there at first, then more and longer ones, so that the index grows and
  // keeps names too long to hold in its slots.
  const unsigned names = 2 * children + 3;
  auto name_of = [&](unsigned k) {
    return (k < static_cast<unsigned>(children / 2) ? "e" : "appended_element_") + std::to_string(k);
  };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    // The list includes text and comment nodes, so removals hit those too and must leave the
    // element look-ups right.
    std::vector<XmlNode> nodes = doc_.ChildNodes(r);
    // Mostly appends first, so that the index grows, then mostly removals.
    if (nodes.empty() || random() % 3 < (step < 200 ? 2u : 1u)) {
      doc_.AppendElement(r, name_of(random() % names));
    } else {
      ASSERT_TRUE(doc_.RemoveChild(r, nodes[random() % nodes.size()]));
    }
    // try_emplace leaves an existing entry alone, so going through the children in order keeps the
    // first element of each name.
    std::map<std::string, XmlNode, std::less<>> first;
    for (XmlNode node : doc_.ChildNodes(r))
      if (node.IsElement()) first.try_emplace(std::string(node.Name()), node);
    for (unsigned k = 0; k < names; ++k) {
      auto it = first.find(name_of(k));
      ASSERT_EQ(doc_.SelectChild(r, name_of(k)), it == first.end() ? XmlNode() : it->second) << name_of(k);
    }
  }
}

// pugixml reuses the memory of freed nodes: once a page of them is all free, it is
// filled again from its start, so every round below puts its nodes where the last
// round had them. Rounds alternate which of two elements gets each name first: an
// index left behind by a removed element would then answer with the other's child.
TEST_F(XmlDocumentTest, RemovingASubtreeDropsTheIndexesInsideIt) {
  ASSERT_EQ(doc_.LoadText("<r/>"), XmlLoadResult::kLoaded);
  XmlNode r = doc_.DocumentElement();
  XmlNode previous_big;
  bool reused = false;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    XmlNode holder = doc_.AppendElement(r, "holder");
    // big lies two levels below holder, and only holder is passed to RemoveChild. The index of big
    // goes away only if the removal deals with the whole subtree.
    XmlNode big = doc_.AppendElement(doc_.AppendElement(holder, "inner"), "big");
    XmlNode sibling = doc_.AppendElement(r, "sibling");
    XmlNode first = round % 2 ? sibling : big;
    XmlNode second = round % 2 ? big : sibling;
    // Each name goes to both parents in turn, so their children are created alternately. Swapping
    // the parents in the next round is what puts one parent's child where the other's was, if
    // memory is refilled in the same order.
    for (int i = 0; i < 100; ++i) {
      doc_.AppendElement(first, "c" + std::to_string(i));
      doc_.AppendElement(second, "c" + std::to_string(i));
    }
    reused = reused || big == previous_big;  // compares addresses only
    previous_big = big;
    for (XmlNode parent : {big, sibling}) {
      for (int i = 0; i < 100; i += 9) {
        XmlNode found = doc_.SelectChild(parent, "c" + std::to_string(i));
        ASSERT_FALSE(found.IsNull());
        ASSERT_EQ(found, FirstByScan(parent, "c" + std::to_string(i))) << i;
      }
    }
    ASSERT_TRUE(doc_.RemoveChild(r, holder));
    ASSERT_TRUE(doc_.RemoveChild(r, sibling));
  }
  EXPECT_TRUE(reused) << "no removed element's memory was reused, so the test showed nothing";
}

TEST_F(XmlDocumentTest, EditsRefuseNodesInTheWrongPlace) {
  ASSERT_EQ(doc_.LoadText("<r><a><b/></a>text</r>"), XmlLoadResult::kLoaded);
  XmlNode r = doc_.DocumentElement();
  XmlNode a = doc_.SelectChild(r, "a");
  XmlNode b = doc_.SelectChild(a, "b");
  XmlNode text = doc_.ChildNodes(r).back();
  ASSERT_FALSE(text.IsElement());

  EXPECT_TRUE(doc_.AppendElement(XmlNode(), "x").IsNull());
  EXPECT_TRUE(doc_.AppendElement(text, "x").IsNull());
  EXPECT_FALSE(doc_.SetAttribute(text, "x", "1"));
  // b is a grandchild of r, and the next call swaps parent and child: only a direct child may be
  // removed.
  EXPECT_FALSE(doc_.RemoveChild(r, b));
  EXPECT_FALSE(doc_.RemoveChild(b, a));
  EXPECT_FALSE(doc_.RemoveChild(XmlNode(), a));
  EXPECT_EQ(doc_.SaveToString(), "<r><a><b/></a>text</r>");
  EXPECT_TRUE(doc_.RemoveChild(r, text));
  EXPECT_EQ(doc_.SaveToString(), "<r><a><b/></a></r>");
}

TEST_F(XmlDocumentTest, InvalidUtf8InAttributeValuesReadsAsReplacementCharacters) {
  // 0xFF can't occur in UTF-8 at all, and 0xC3 opens a two-byte sequence that the closing quote
  // cuts short. The load must still succeed, with one U+FFFD for each.
  ASSERT_EQ(doc_.Load(Write("bad.xml", "<r v='x\xFFy\xC3'/>")), XmlLoadResult::kLoaded);
  EXPECT_EQ(Attribute(doc_.DocumentElement(), "v"), "x\uFFFDy\uFFFD");
}

// Values are checked for UTF-8 eight bytes at a time: a bad byte anywhere, in a whole
// group of eight or in the rest, must still read as a replacement character.
TEST_F(XmlDocumentTest, InvalidUtf8AnywhereInALongValueIsReplaced) {
  // The 23 bytes make two groups of eight and a rest of seven. Positions 0, 7, 8 and 15 are the
  // edges of the groups; 16, 21 and 22 lie in the rest.
  for (size_t position : {0u, 7u, 8u, 15u, 16u, 21u, 22u}) {
    std::string value(23, 'A');
    value[position] = '\xFF';
    std::string expected = value.substr(0, position) + "\uFFFD" + value.substr(position + 1);
    ASSERT_EQ(doc_.Load(Write("long.xml", "<r v='" + value + "'/>")), XmlLoadResult::kLoaded);
    EXPECT_EQ(Attribute(doc_.DocumentElement(), "v"), expected) << position;
  }
}

// Only a whole name matches; empty names, names holding a NUL and very long names
// match nothing or only themselves.
TEST_F(XmlDocumentTest, AttributeNamesMatchWhole) {
  const std::string long_name(200, 'n');
  ASSERT_EQ(doc_.LoadText("<r value='1' valuex='2' " + long_name + "='3'/>"), XmlLoadResult::kLoaded);
  XmlNode r = doc_.DocumentElement();
  const struct {
    std::string name;
    bool present;
  } cases[] = {
      {"value", true}, {"valuex", true}, {"valu", false}, {"values", false}, {"", false},
      {std::string("value\0", 6), false}, {std::string("va\0lue", 6), false},
      {long_name, true}, {long_name + "n", false}, {long_name.substr(1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doc_.HasAttribute(r, c.name), c.present) << c.name.size();
    // Two names at once answer each as one name does, in either place.
    EXPECT_EQ(doc_.HasAttributes(r, c.name, "value"), std::make_pair(c.present, true)) << c.name.size();
    EXPECT_EQ(doc_.HasAttributes(r, "absent", c.name), std::make_pair(false, c.present)) << c.name.size();
  }
  ASSERT_EQ(doc_.LoadText("<r>text</r>"), XmlLoadResult::kLoaded);
  EXPECT_EQ(doc_.HasAttributes(doc_.ChildNodes(doc_.DocumentElement())[0], "value", "link"),
            std::make_pair(false, false));
  // The load before this replaced the tree that r belonged to, so r has to be fetched again before
  // its next use.
  ASSERT_EQ(doc_.LoadText("<r value='1' valuex='2' " + long_name + "='3'/>"), XmlLoadResult::kLoaded);
  r = doc_.DocumentElement();
  std::string value;
  EXPECT_TRUE(doc_.GetAttribute(r, "valuex", &value));
  EXPECT_EQ(value, "2");
  EXPECT_TRUE(doc_.GetAttribute(r, long_name, &value));
  EXPECT_EQ(value, "3");
}

TEST_F(XmlDocumentTest, AttributeValuesSurviveSaveAndReload) {
  // Text that already looks like an entity must not be decoded twice. XML readers turn a raw tab
  // or line break in an attribute into a space, so those survive only as character references. The
  // control characters 0x01 and 0x1F must come back too, although IsXmlText refuses them.
  const std::string values[] = {
      "<tag>", "a & b;", "&amp;", "\"double\" 'single'", "]]>", "\t\n\r", "\x01\x1F", "  spaced  ",
      "\u00C5ngstr\u00F6m \U0001F600", "",
  };
  ASSERT_EQ(doc_.LoadText("<r/>"), XmlLoadResult::kLoaded);
  XmlNode r = doc_.DocumentElement();
  for (size_t i = 0; i < std::size(values); ++i)
    ASSERT_TRUE(doc_.SetAttribute(r, "v" + std::to_string(i), values[i]));
  ASSERT_TRUE(doc_.SetAttribute(r, "v0", values[0]));  // replaces, adds no second one

  std::string path = PathOf("db.xml");
  ASSERT_EQ(doc_.Save(path), ERROR_SUCCESS);
  XmlDocument reloaded;
  ASSERT_EQ(reloaded.Load(path), XmlLoadResult::kLoaded);
  XmlNode element = reloaded.DocumentElement();
  for (size_t i = 0; i < std::size(values); ++i) {
    std::string value;
    EXPECT_TRUE(reloaded.GetAttribute(element, "v" + std::to_string(i), &value));
    EXPECT_EQ(value, values[i]) << i;
  }
  EXPECT_EQ(Read(path).find("v0=", Read(path).find("v0=") + 1), std::string::npos);

  // Starts non-empty to show that a failed GetAttribute clears the caller's string instead of
  // leaving an old value in it.
  std::string value = "stale";
  EXPECT_FALSE(reloaded.GetAttribute(element, "absent", &value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(reloaded.HasAttribute(element, "absent"));
  // v9 was given the last entry of values, the empty string: an attribute without text still
  // counts as present.
  EXPECT_TRUE(reloaded.HasAttribute(element, "v9"));
}

TEST_F(XmlDocumentTest, SaveIntoAMissingFolderFailsAndWritesNothing) {
  ASSERT_EQ(doc_.LoadText(kTemplate), XmlLoadResult::kLoaded);
  EXPECT_NE(doc_.Save(PathOf("missing/db.xml")), ERROR_SUCCESS);
  // Neither the folder named in the path nor a partly written file may be left behind.
  EXPECT_TRUE(fs::is_empty(folder_));
}

}  // namespace
