// The XML document object: a parsed document of elements with attributes, loaded
// from and saved to files, over pugixml. Text is UTF-8 inside; attribute values read
// back are valid UTF-8 (invalid bytes in a file become U+FFFD).
//
// Looking up a child element by name is O(1) on average: an element with many
// children gets an index of its children by name when it is first searched, kept up
// to date as children are added and removed. The first match in document order is
// always the one returned, with or without the index.
//
// Not thread-safe; the owner serialises every use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/base/hresult.h"

class XmlDocument;

// A handle to a node of a document; null when it refers to nothing. Handles to nodes
// that were removed must not be used.
class XmlNode {
 public:
  XmlNode() = default;
  bool IsNull() const { return !node_; }
  explicit operator bool() const { return static_cast<bool>(node_); }
  bool IsElement() const { return node_.type() == pugi::node_element; }
  // The tag name of an element (empty for other nodes).
  std::string_view Name() const;
  // True when the node has any child node (elements, text, comments).
  bool HasChildNodes() const { return static_cast<bool>(node_.first_child()); }
  // The first child node, and the node after this one below the same parent; null when
  // there is none.
  XmlNode FirstChild() const { return XmlNode(node_.first_child()); }
  XmlNode NextSibling() const { return XmlNode(node_.next_sibling()); }
  friend bool operator==(const XmlNode&, const XmlNode&) = default;

 private:
  friend class XmlDocument;
  explicit XmlNode(pugi::xml_node node) : node_(node) {}
  pugi::xml_node node_;
};

// Outcome of Load.
enum class XmlLoadResult {
  kLoaded,
  kParseFailed,  // missing, unreadable, too large, not well-formed
};

class XmlDocument {
 public:
  // Files larger than this are refused as unparsable rather than read.
  static constexpr size_t kMaxFileSize = size_t{1} << 30;

  XmlDocument();
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Replaces the document with the parsed file (declaration and comments kept). On
  // failure the document is left empty. May throw std::bad_alloc.
  XmlLoadResult Load(const std::string& path);
  XmlLoadResult LoadText(std::string_view text);

  // Writes the document as UTF-8, without added indentation, replacing the file
  // atomically. Returns a Windows error code.
  DWORD Save(const std::string& path) const;
  std::string SaveToString() const;

  // The document element; null when there is none.
  XmlNode DocumentElement() const;

  // The first child element of `parent` with exactly this tag name, or null.
  XmlNode SelectChild(XmlNode parent, std::string_view name);
  // A new element appended as the last child of `parent`; null when `parent` is null
  // or cannot hold elements.
  XmlNode AppendElement(XmlNode parent, std::string_view name);
  // Removes `child` and its subtree from `parent`. False when it is not a child of `parent`.
  bool RemoveChild(XmlNode parent, XmlNode child);
  // The child nodes of `parent` in document order.
  std::vector<XmlNode> ChildNodes(XmlNode parent) const;

  // False when the attribute is absent (value then empty).
  bool GetAttribute(XmlNode element, std::string_view name, std::string* value) const;
  bool HasAttribute(XmlNode element, std::string_view name) const;
  // HasAttribute of two names at once, from one pass over the element's attributes.
  std::pair<bool, bool> HasAttributes(XmlNode element, std::string_view first, std::string_view second) const;
  // Sets (or adds) an attribute; false when `element` is not an element.
  bool SetAttribute(XmlNode element, std::string_view name, std::string_view value);

 private:
  // Keeps a parse that succeeded on a document with a UTF-8 (or no) declaration.
  XmlLoadResult Accept(const pugi::xml_parse_result& result);

  pugi::xml_document document_;
  std::unique_ptr<class ChildIndexes> indexes_;
};
