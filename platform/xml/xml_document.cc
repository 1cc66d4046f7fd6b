#include "platform/xml/xml_document.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/base/file.h"
#include "platform/base/text.h"
#include "platform/xml/child_index.h"

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments;
// No indentation; a declaration is written only when the document holds one.
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

// Below this many children a scan is as fast as an index.
constexpr size_t kIndexThreshold = 32;

// A zero-terminated copy of a name for pugixml, on the stack when it is short.
class ZeroTerminated {
 public:
  static constexpr size_t kShort = 128;

  explicit ZeroTerminated(std::string_view text) {
    if (text.size() < sizeof short_) {
      text.copy(short_, text.size());
      short_[text.size()] = '\0';
    } else {
      long_.assign(text);
    }
  }
  const char* c_str() const { return long_.empty() ? short_ : long_.c_str(); }

 private:
  char short_[kShort];
  std::string long_;
};

class FileSink : public pugi::xml_writer {
 public:
  explicit FileSink(AtomicFileWriter& file) : file_(file) {}
  // A failed write is remembered by the writer and returned by Commit.
  void write(const void* data, size_t size) override { file_.Write(data, size); }

 private:
  AtomicFileWriter& file_;
};

class StringSink : public pugi::xml_writer {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// The file's bytes in a buffer from pugixml's allocator, for it to parse in place and
// keep, so that the text is held only once. Null when the file is unreadable, not a
// regular file, empty or larger than `max_size`.
char* ReadForParsing(const std::string& path, size_t max_size, size_t* size) {
  // Non-blocking, so that a FIFO cannot stall the open; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
      static_cast<unsigned long long>(st.st_size) > max_size) {
    ::close(fd);
    return nullptr;
  }
  size_t capacity = static_cast<size_t>(st.st_size);
  char* buffer = static_cast<char*>(pugi::get_memory_allocation_function()(capacity));
  if (!buffer) {
    ::close(fd);
    throw std::bad_alloc();
  }
  // A file that shrank meanwhile is parsed as it now is; one that grew, as it was.
  size_t read = 0;
  while (read < capacity) {
    ssize_t n = ::read(fd, buffer + read, capacity - read);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      pugi::get_memory_deallocation_function()(buffer);
      return nullptr;
    }
    if (n == 0) break;
    read += static_cast<size_t>(n);
  }
  ::close(fd);
  *size = read;
  return buffer;
}

bool DeclaresUtf8OrNothing(const pugi::xml_document& document) {
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    if (node.type() != pugi::node_declaration) continue;
    pugi::xml_attribute encoding = node.attribute("encoding");
    if (encoding && ::strcasecmp(encoding.value(), "UTF-8") != 0) return false;
  }
  return true;
}

// True when no byte has its high bit set, tested eight bytes at a time: attribute
// values are mostly hexadecimal digits, and ASCII is always valid UTF-8.
bool IsAsciiText(std::string_view text) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    high |= word;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  return (high & 0x8080808080808080) == 0;
}

bool HoldsNul(std::string_view name) {
  for (char c : name)
    if (c == '\0') return true;
  return false;
}

pugi::xml_attribute FindAttribute(pugi::xml_node element, std::string_view name) {
  if (element.type() != pugi::node_element) return {};
  // pugixml's own search takes one call instead of several per attribute; it needs a
  // terminated name, and no name is empty or holds a NUL, so those match nothing.
  if (!name.empty() && name.size() < ZeroTerminated::kShort && !HoldsNul(name)) {
    char terminated[ZeroTerminated::kShort];
    name.copy(terminated, name.size());
    terminated[name.size()] = '\0';
    return element.attribute(terminated);
  }
  for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
    if (NameEquals(attribute.name(), name)) return attribute;
  return {};
}

}  // namespace

std::string_view XmlNode::Name() const { return IsElement() ? node_.name() : ""; }

XmlDocument::XmlDocument() : indexes_(new ChildIndexes) {}

XmlDocument::~XmlDocument() = default;

XmlLoadResult XmlDocument::Accept(const pugi::xml_parse_result& result) {
  if (result.status == pugi::status_ok && document_.document_element() && DeclaresUtf8OrNothing(document_))
    return XmlLoadResult::kLoaded;
  document_.reset();
  if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
  return XmlLoadResult::kParseFailed;
}

XmlLoadResult XmlDocument::Load(const std::string& path) {
  indexes_->Clear();
  document_.reset();
  size_t size = 0;
  char* buffer = ReadForParsing(path, kMaxFileSize, &size);
  if (!buffer) return XmlLoadResult::kParseFailed;
  // The document owns the buffer from here on, whatever the outcome.
  return Accept(document_.load_buffer_inplace_own(buffer, size, kParseOptions, pugi::encoding_utf8));
}

XmlLoadResult XmlDocument::LoadText(std::string_view text) {
  indexes_->Clear();
  return Accept(document_.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8));
}

DWORD XmlDocument::Save(const std::string& path) const {
  AtomicFileWriter file(path);
  if (DWORD error = file.Open(); error != ERROR_SUCCESS) return error;
  FileSink sink(file);
  document_.save(sink, "", kSaveOptions, pugi::encoding_utf8);
  return file.Commit();
}

std::string XmlDocument::SaveToString() const {
  std::string out;
  StringSink sink(out);
  document_.save(sink, "", kSaveOptions, pugi::encoding_utf8);
  return out;
}

XmlNode XmlDocument::DocumentElement() const { return XmlNode(document_.document_element()); }

XmlNode XmlDocument::SelectChild(XmlNode parent, std::string_view name) {
  if (ChildIndex* index = indexes_->Find(parent.node_)) return XmlNode(index->Find(name));
  size_t scanned = 0;
  for (pugi::xml_node child = parent.node_.first_child(); child; child = child.next_sibling()) {
    if (++scanned > kIndexThreshold) return XmlNode(indexes_->Build(parent.node_).Find(name));
    if (child.type() == pugi::node_element && NameEquals(child.name(), name)) return XmlNode(child);
  }
  return XmlNode();
}

XmlNode XmlDocument::AppendElement(XmlNode parent, std::string_view name) {
  pugi::xml_node_type type = parent.node_.type();
  if (type != pugi::node_element && type != pugi::node_document) return XmlNode();
  pugi::xml_node child = parent.node_.append_child(pugi::node_element);
  if (!child) throw std::bad_alloc();
  if (!child.set_name(ZeroTerminated(name).c_str())) {
    parent.node_.remove_child(child);
    throw std::bad_alloc();
  }
  if (ChildIndex* index = indexes_->Find(parent.node_)) index->Appended(child);
  return XmlNode(child);
}

bool XmlDocument::RemoveChild(XmlNode parent, XmlNode child) {
  if (!parent.node_ || !child.node_ || child.node_.parent() != parent.node_) return false;
  if (ChildIndex* index = indexes_->Find(parent.node_); index && child.IsElement()) index->Removing(child.node_);
  // pugixml frees a subtree recursively, so take it apart from the leaves up, one
  // childless node at a time; no index may outlive its element, since pugixml reuses
  // the memory of freed nodes.
  pugi::xml_node node = child.node_;
  for (;;) {
    if (pugi::xml_node first = node.first_child()) {
      node = first;
      continue;
    }
    pugi::xml_node up = node.parent();
    bool last = node == child.node_;
    indexes_->Erase(node);
    up.remove_child(node);
    if (last) return true;
    node = up;
  }
}

std::vector<XmlNode> XmlDocument::ChildNodes(XmlNode parent) const {
  std::vector<XmlNode> children;
  for (pugi::xml_node child = parent.node_.first_child(); child; child = child.next_sibling())
    children.push_back(XmlNode(child));
  return children;
}

bool XmlDocument::GetAttribute(XmlNode element, std::string_view name, std::string* value) const {
  pugi::xml_attribute attribute = FindAttribute(element.node_, name);
  if (!attribute) {
    value->clear();
    return false;
  }
  value->assign(attribute.value());
  if (!IsAsciiText(*value) && !IsValidUtf8(*value)) *value = SanitizeUtf8(*value);
  return true;
}

bool XmlDocument::HasAttribute(XmlNode element, std::string_view name) const {
  return static_cast<bool>(FindAttribute(element.node_, name));
}

std::pair<bool, bool> XmlDocument::HasAttributes(XmlNode element, std::string_view first,
                                                 std::string_view second) const {
  // Only elements have attributes.
  std::pair<bool, bool> present;
  for (pugi::xml_attribute attribute = element.node_.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const char* name = attribute.name();
    present.first = present.first || NameEquals(name, first);
    present.second = present.second || NameEquals(name, second);
  }
  return present;
}

bool XmlDocument::SetAttribute(XmlNode element, std::string_view name, std::string_view value) {
  if (!element.IsElement()) return false;
  pugi::xml_attribute attribute = FindAttribute(element.node_, name);
  if (!attribute) attribute = element.node_.append_attribute(ZeroTerminated(name).c_str());
  if (!attribute || !attribute.set_value(value.data(), value.size())) throw std::bad_alloc();
  return true;
}
