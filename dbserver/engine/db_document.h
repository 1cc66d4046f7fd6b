// CDBDocument: a parsed database file with a cursor on one current element.
//
// The cursor is the current element and the remembered parent, each possibly absent.
// In name mode (on by default) element names are looked up and created with a "T"
// in front and reported without their first character, because enciphered names are
// hexadecimal text that may begin with a digit. Every operation returns 0 or a DBE_
// status; a failure leaves the document as it was.
//
// No lock of its own: the owner serialises every use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/hresult.h"
#include "platform/xml/xml_document.h"

class CDBDocument {
 public:
  CDBDocument();
  CDBDocument(const CDBDocument&) = delete;
  CDBDocument& operator=(const CDBDocument&) = delete;

  // Parses the file at `path` (remembered for Save) and resets the cursor.
  // DBE_EMPTY_PATH, DBE_NO_PARSER, DBE_PARSE_FAILED or DBE_PARSE_EXCEPTION.
  HRESULT Load(const std::string& path);
  // Writes to the remembered path / to `path`, replacing the file atomically.
  // DBE_NO_DOCUMENT when nothing is loaded (never loaded, or the last Load failed),
  // otherwise the file system's error as an HRESULT.
  HRESULT Save();
  HRESULT SaveAs(const std::string& path);

  HRESULT Reset();
  void SetNameMode(bool on) { name_mode_ = on; }

  // Makes the document element current when there is no current element, then FindChild.
  HRESULT FindFromRoot(std::string_view name, bool create);
  // Moves to the first child of the current element with this name, creating it as the
  // last child when missing and `create` is set. The old current element becomes the
  // remembered parent. DBE_ELEMENT_NOT_FOUND leaves the cursor unchanged.
  HRESULT FindChild(std::string_view name, bool create);
  // The remembered parent becomes current (it stays remembered): one level only.
  HRESULT ToParent();

  // Sets an attribute from single-byte (UTF-8) text or from UTF-16 text.
  HRESULT SetAttributeText(std::string_view attribute, std::string_view text);
  HRESULT SetAttributeString(std::string_view attribute, std::u16string_view text);
  // S_OK when present, S_FALSE (text empty) when absent.
  HRESULT GetAttributeText(std::string_view attribute, std::string* text) const;
  HRESULT HasAttribute(std::string_view attribute) const;

  // Removes the named child of the current element with its subtree.
  HRESULT RemoveChild(std::string_view name);

  // What NextChild reports of a child: everything a listing shows, from one call.
  struct Child {
    // The tag name, without its first character in name mode. Points into the
    // document: valid until the tree changes.
    std::string_view name;
    bool has_children = false;  // any child node (elements, text, comments)
    bool has_value = false;     // a "value" attribute
    bool has_link = false;      // a "link" attribute
  };

  // Starts an enumeration of the current element's child nodes.
  HRESULT BeginChildren(long* count);
  // Moves to the next child and describes it: S_FALSE at the end, DBE_TREE_CHANGED
  // when an element was created since BeginChildren, DBE_NO_ELEMENT_ACCESS for a node
  // that is no element.
  HRESULT NextChild(Child* child);

  // Takes over the parsed document of `other` (which is left without one), keeping
  // this document's path; the cursor is reset. The same as loading the file that
  // `other` was just saved to, without parsing it again.
  void TakeFrom(CDBDocument& other);

  const std::string& path() const { return path_; }
  // The parsed document, for whole-tree work that the cursor cannot express; null
  // when the document object could not be created.
  XmlDocument* xml() { return document_.get(); }

 private:
  std::string ElementName(std::string_view name) const;

  std::unique_ptr<XmlDocument> document_;
  std::string path_;
  XmlNode current_;
  XmlNode parent_;
  bool name_mode_ = false;
  bool created_ = false;
  // The enumeration walks the siblings as they are: a change of the tree ends it
  // (created_ and RemoveChild), so it sees the child nodes it began with.
  bool enumerating_ = false;
  XmlNode next_child_;
};
