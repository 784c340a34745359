/*
 * A namespace-aware layer over pugixml for reading and editing fiscal documents. TXMLDocument
 * parses and checks the text, then hands out TXMLNode wrappers that resolve a prefix by walking up
 * to the nearest xmlns declaration. Reads create what is missing: Child, ReadAttr and Text add an
 * empty child, attribute or text, so an empty document reads as empty values and keeps the new
 * nodes. Lists of repeated children ("items") are cached in the document per parent and tag.
 * Adding a child drops that parent's lists; changing a namespace declaration drops them all and
 * advances a generation that also retires the attribute-search hints nodes keep.
 */
#include "binding/xml_node.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <unordered_map>

namespace tz::xml {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Splits at the first colon: "cfdi:Concepto" gives prefix "cfdi" and local name "Concepto", while
// "Concepto" gives an empty prefix and the whole name.
std::string_view prefixOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? std::string_view() : qname.substr(0, colon);
}

std::string_view localOf(std::string_view qname) {
  const auto colon = qname.find(':');
  return colon == std::string_view::npos ? qname : qname.substr(colon + 1);
}

// Does the C string `s` equal `t`?  Inline: name comparisons are most of the time spent
// reading a document, and nearly all of them fail at the first character.
inline bool equals(const char* s, std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && s[i] == t[i]) ++i;
  // `s` must end exactly where `t` does, so "Nomina" against "Nom" fails here; a mismatch stops
  // the loop at `s`'s own NUL at the latest.
  return i == t.size() && s[i] == 0;
}

// Is `tag` the qualified or the local name `qname`?
inline bool nameMatches(const char* qname, std::string_view tag) {
  if (equals(qname, tag)) return true;
  const char* colon = qname;
  while (*colon && *colon != ':') ++colon;
  // The local-name test ignores which prefix was used: "x:Concepto" and "cfdi:Concepto" both match
  // "Concepto".
  return *colon && equals(colon + 1, tag);
}

bool isNamespaceDeclaration(std::string_view name) {
  return name == "xmlns" || name.starts_with("xmlns:");
}

// Does `element` itself declare `prefix` ("" = the default namespace)?
pugi::xml_attribute findDeclaration(pugi::xml_node element, std::string_view prefix) {
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    const char* n = a.name();
    // Cheap rejection on the first letter; n[5] is then the character after "xmlns": NUL for the
    // default declaration, ':' for a prefixed one.
    if (n[0] != 'x' || std::strncmp(n, "xmlns", 5) != 0) continue;
    if (prefix.empty() ? n[5] == 0 : n[5] == ':' && equals(n + 6, prefix)) return a;
  }
  return pugi::xml_attribute();
}

// Is `child` in the namespace of its parent?  Without a walk up the ancestors when the child
// cannot have changed it (same prefix, no declaration of its own), which is nearly always.
// `parentNs` is resolved on first need and kept for the next children.
bool inParentNamespace(pugi::xml_node child, pugi::xml_node parent, std::string_view parentPrefix,
                       std::optional<std::string_view>& parentNs) {
  const std::string_view prefix = prefixOf(child.name());
  // With the same prefix and no redeclaration on the child, the lookup would return the parent's
  // answer, so it is skipped.
  if (prefix == parentPrefix && !findDeclaration(child, prefix)) return true;
  if (!parentNs) parentNs = LookupNamespace(parent, parentPrefix);
  // A parent in no namespace accepts children of any namespace; otherwise the child's prefix must
  // resolve to the same URI, however it is spelled.
  return parentNs->empty() || LookupNamespace(child, prefix) == *parentNs;
}

std::string_view elementNamespace(pugi::xml_node n) {
  if (n.type() != pugi::node_element) return {};
  return LookupNamespace(n, prefixOf(n.name()));
}

pugi::xml_attribute findAttribute(pugi::xml_node n, std::string_view name) {
  // First match in document order, by qualified or local name, so asking for "x" finds "a:x" when
  // that comes first.
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (nameMatches(a.name(), name)) return a;
  return pugi::xml_attribute();
}

std::string qualified(std::string_view prefix, std::string_view tag) {
  // New children take the parent's prefix so they land in its namespace: ("cfdi", "Concepto")
  // gives "cfdi:Concepto"; a tag that already has a colon is kept.
  if (prefix.empty() || tag.find(':') != std::string_view::npos) return std::string(tag);
  std::string out;
  out.reserve(prefix.size() + 1 + tag.size());
  out.append(prefix).append(":").append(tag);
  return out;
}

// Collects the items of `parent`: child elements with local name `tag` in the parent's
// namespace (any namespace when the parent has none).
void collectItems(pugi::xml_node parent, std::string_view tag, std::vector<pugi::xml_node>& out) {
  out.clear();
  const std::string_view prefix = prefixOf(parent.name());
  std::optional<std::string_view> ns;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || localOf(c.name()) != tag) continue;
    if (inParentNamespace(c, parent, prefix, ns)) out.push_back(c);
  }
}

std::string escapeAttribute(std::string_view v) {
  std::string out;
  for (char c : v) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// Searches the serialised text while it is produced, keeping only a short tail between
// chunks so that a match across two chunks is still found.  Stops the serialisation (by
// throwing AllFound) as soon as every needle is found: they sit near the start.
struct AllFound {};
struct SearchWriter : pugi::xml_writer {
  std::vector<std::string_view> needles;
  std::vector<bool> found;
  std::size_t missing = 0;
  std::string window;
  // One less than the longest needle: a needle split across two chunks has at most that many
  // characters in the earlier chunk.
  std::size_t keep = 0;
  void write(const void* data, size_t size) override {
    window.append(static_cast<const char*>(data), size);
    for (std::size_t i = 0; i < needles.size(); ++i)
      if (!found[i] && window.find(needles[i]) != std::string::npos) {
        found[i] = true;
        --missing;
      }
    // Thrown through pugixml's save so the rest of the document is never serialised; XMLContains
    // catches it.
    if (missing == 0) throw AllFound();
    // With needles of 5 and 8 characters, keep is 7 and the last 7 characters carry over into the
    // next chunk.
    if (window.size() > keep) window.erase(0, window.size() - keep);
  }
};

std::string describePosition(std::string_view text, std::ptrdiff_t offset) {
  if (offset < 0) offset = 0;
  const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(offset), text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < end; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;  // count characters, not the continuation bytes of UTF-8
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The parser accepts an attribute written twice; a signed document must not be read one way
// here and another way by whoever checks its seal, so such a document is refused.  Two
// attributes that share only their local name (a:x and x) are legal; `shared` tells.
const char* duplicateAttribute(pugi::xml_node root, std::string& elementName, bool& shared) {
  std::vector<std::pair<std::string_view, const char*>> names;  // local name, qualified name
  for (pugi::xml_node n = root; n;) {
    if (n.type() == pugi::node_element && n.first_attribute() && n.first_attribute().next_attribute()) {
      names.clear();
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
        names.emplace_back(localOf(a.name()), a.name());
      auto same = [&](std::size_t i, std::size_t k) {
        if (names[i].first != names[k].first) return false;
        // The same qualified name is a true duplicate. The same local name under different
        // qualified names is legal but sets `shared`, which turns off ReadAttr's hints.
        if (std::strcmp(names[i].second, names[k].second) == 0) return true;
        shared = true;
        return false;
      };
      std::size_t dup = names.size();
      // Short lists use a pairwise scan filtered on the first letter of the local name. Longer
      // lists are sorted so that equal local names sit together and only neighbours are compared.
      if (names.size() <= 24) {
        for (std::size_t i = 0; i < names.size() && dup == names.size(); ++i)
          for (std::size_t k = i + 1; k < names.size(); ++k)
            if (names[i].first.substr(0, 1) == names[k].first.substr(0, 1) && same(i, k)) { dup = i; break; }
      } else {
        std::sort(names.begin(), names.end());
        // Walks back over earlier entries with the same local name, stopping at the first one that
        // differs.
        for (std::size_t i = 1; i < names.size() && dup == names.size(); ++i)
          for (std::size_t k = i; k-- > 0 && names[k].first == names[i].first;)
            if (same(k, i)) { dup = i; break; }
      }
      if (dup != names.size()) {
        elementName = n.name();
        return names[dup].second;
      }
    }
    // Pre-order walk without recursion: descend if possible, else climb to the nearest ancestor
    // with a next sibling, never leaving `root`.
    if (n.first_child()) { n = n.first_child(); continue; }
    while (n && n != root && !n.next_sibling()) n = n.parent();
    if (!n || n == root) break;
    n = n.next_sibling();
  }
  return nullptr;
}

}  // namespace

// Two passes over the raw text before parsing. The first finds a character reference whose digits
// are all zeros ("&#0;", "&#x00;", "&#000;") and records the offset of its '&'; "&#;" has no
// digits and does not count. The second counts each '<' followed by a character other than '/',
// '!' or '?', so "<a><b/></a>" counts 2.
XMLPrescan PrescanXML(std::string_view text) {
  XMLPrescan r;
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // "&#" digits ";" or "&#x" hex digits ";" whose value is zero.
  for (const char* p = begin; r.nulReference < 0 && p < end;) {
    const char* amp = static_cast<const char*>(std::memchr(p, '&', static_cast<std::size_t>(end - p)));
    if (!amp) break;
    const char* q = amp + 1;
    if (q < end && *q == '#') {
      ++q;
      const bool hex = q < end && *q == 'x';
      if (hex) ++q;
      const char* digits = q;
      bool zero = true;
      while (q < end && (hex ? std::isxdigit(static_cast<unsigned char>(*q)) : std::isdigit(static_cast<unsigned char>(*q)))) {
        if (*q != '0') zero = false;
        ++q;
      }
      if (q > digits && q < end && *q == ';' && zero) r.nulReference = amp - begin;
    }
    p = amp + 1;
  }
  for (const char* p = begin; p < end;) {
    const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
    if (!lt) break;
    if (lt + 1 < end && lt[1] != '/' && lt[1] != '!' && lt[1] != '?') ++r.startTags;
    p = lt + 1;
  }
  return r;
}

// The authority's base namespace followed by `path`; SatNamespace("/nomina12") gives the payroll
// namespace.
std::string SatNamespace(std::string_view path) {
  std::string out(kSatNamespaceBase);
  out.append(path);
  return out;
}

// Resolves `prefix` ("" for the default namespace) at the nearest element, starting at `node`,
// that declares it; non-element nodes such as the document are skipped. An undeclared prefix gives
// an empty view. The view points at the declaration's value inside the document, so it lasts only
// while that attribute is unchanged.
std::string_view LookupNamespace(pugi::xml_node node, std::string_view prefix) {
  if (prefix == "xml") return kXmlNamespace;
  if (prefix == "xmlns") return kXmlnsNamespace;
  for (pugi::xml_node n = node; n; n = n.parent()) {
    if (n.type() != pugi::node_element) continue;
    if (pugi::xml_attribute d = findDeclaration(n, prefix)) return d.value();
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Attributes

std::string TXMLAttribute::LocalName() const { return std::string(localOf(attr_.name())); }

int TXMLAttributeList::Count() const {
  int n = 0;
  for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute()) ++n;
  return n;
}

TXMLAttribute TXMLAttributeList::operator[](int index) const {
  int i = 0;
  if (index >= 0)
    for (pugi::xml_attribute a = node_.first_attribute(); a; a = a.next_attribute(), ++i)
      if (i == index) return TXMLAttribute(a);
  throw Failure("List index out of bounds (" + std::to_string(index) + ")");
}

// ---------------------------------------------------------------------------------------
// Nodes

std::string TXMLNode::NodeName() const {
  // DOM-style names for the nodes pugixml leaves nameless; other nodes give pugixml's name.
  switch (node_.type()) {
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_document: return "#document";
    default: return node_.name();
  }
}

std::string TXMLNode::LocalName() const {
  if (node_.type() != pugi::node_element) return NodeName();
  return std::string(localOf(node_.name()));
}

std::string TXMLNode::Prefix() const {
  if (node_.type() != pugi::node_element) return {};
  return std::string(prefixOf(node_.name()));
}

std::string TXMLNode::NamespaceURI() const { return std::string(elementNamespace(node_)); }

bool TXMLNode::Matches(std::string_view tag, std::string_view ns) const {
  if (node_.type() != pugi::node_element || !nameMatches(node_.name(), tag)) return false;
  return ns.empty() || elementNamespace(node_) == ns;
}

std::string TXMLNode::Text() const {
  if (!node_) return {};
  if (node_.type() != pugi::node_element) return node_.value();
  const pugi::xml_node first = node_.first_child();
  // Reading an empty element gives it an empty text child, so the document changes on read and
  // later calls find one text node.
  if (!first) {
    mut().append_child(pugi::node_pcdata);
    return {};
  }
  // Only a single text or CDATA child is accepted; element children, mixed content or a lone
  // comment raise Failure.
  if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
    return first.value();
  throw Failure("Element \"" + std::string(node_.name()) + "\" does not contain a single text node");
}

// Serialises the node on its own. For an element, the prefixes its subtree uses that are declared
// only on ancestors are written as declarations on its start tag, so the text parses by itself, as
// TComplemento::Carga needs. For example, "<cfdi:Concepto/>" under a root that declares cfdi comes
// out with xmlns:cfdi on it.
std::string TXMLNode::XML() const {
  if (!node_) return {};
  StringWriter w;
  if (node_.type() != pugi::node_element) {
    node_.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
  }
  // Prefixes used by the names of the subtree ("" stands for unprefixed elements).
  std::vector<std::string_view> used;
  auto use = [&used](std::string_view p) {
    if (p == "xml" || p == "xmlns") return;
    if (std::find(used.begin(), used.end(), p) == used.end()) used.push_back(p);
  };
  for (pugi::xml_node n = node_; n;) {
    if (n.type() == pugi::node_element) {
      use(prefixOf(n.name()));
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view an = a.name();
        if (!isNamespaceDeclaration(an) && an.find(':') != std::string_view::npos) use(prefixOf(an));
      }
    }
    if (n.first_child()) { n = n.first_child(); continue; }
    while (n && n != node_ && !n.next_sibling()) n = n.parent();
    if (!n || n == node_) break;
    n = n.next_sibling();
  }
  std::string declarations;
  for (std::string_view p : used) {
    // Declared on the element itself, or undeclared above it: nothing to add.
    if (findDeclaration(node_, p)) continue;
    const std::string_view uri = LookupNamespace(node_.parent(), p);
    if (uri.empty()) continue;
    declarations += p.empty() ? std::string(" xmlns=\"") : " xmlns:" + std::string(p) + "=\"";
    declarations += escapeAttribute(uri);
    declarations += '"';
  }
  node_.print(w, "", pugi::format_raw, pugi::encoding_utf8);
  // With format_raw the output starts with '<' and the element name, so the declarations go right
  // after the name, before the existing attributes.
  if (!declarations.empty()) w.out.insert(1 + std::strlen(node_.name()), declarations);
  return w.out;
}

TXMLNodeList TXMLNode::ChildNodes() const { return TXMLNodeList(*this); }

std::optional<std::string> TXMLNode::Attribute(std::string_view name) const {
  if (pugi::xml_attribute a = findAttribute(node_, name)) return std::string(a.value());
  return std::nullopt;
}

void TXMLNode::SetAttribute(std::string_view name, std::string_view value) const {
  if (!node_) return;
  // An existing attribute, matched by qualified or local name, is overwritten; a new one is added
  // under `name` as given only when none matches.
  pugi::xml_attribute a = findAttribute(node_, name);
  if (!a) {
    noteNewAttribute(name);
    a = mut().append_attribute(std::string(name).c_str());
  }
  a.set_value(std::string(value).c_str());
  // A changed declaration may move elements between namespaces.
  if (doc_ && isNamespaceDeclaration(name)) doc_->InvalidateCache();
}

TXMLNode TXMLNode::AddChild(std::string_view name) const {
  if (!node_) return {};
  pugi::xml_node c = mut().append_child(qualified(prefixOf(node_.name()), name).c_str());
  if (doc_) doc_->Invalidate(node_);
  return TXMLNode(c, doc_);
}

// Returns the value and appends an empty attribute when it is missing. Attributes are usually read
// in document order, so the node remembers the attribute after the last one found and starts the
// next search there, wrapping round to the first. This is allowed only while no two attributes
// share a local name: with "a:x" before "x", a search for "x" started past "a:x" would find "x",
// whereas findAttribute finds "a:x".
std::string TXMLNode::ReadAttr(std::string_view name) const {
  if (!node_) return {};
  pugi::xml_attribute found;
  // After a reload or a namespace change the hint belongs to an older generation and is ignored.
  if (doc_ && doc_->uniqueAttributeNames_ && hint_ && hintGeneration_ == doc_->generation_) {
    for (pugi::xml_attribute a = hint_; a && !found; a = a.next_attribute())
      if (nameMatches(a.name(), name)) found = a;
    for (pugi::xml_attribute a = node_.first_attribute(); a != hint_ && !found; a = a.next_attribute())
      if (nameMatches(a.name(), name)) found = a;
  } else {
    found = findAttribute(node_, name);
  }
  if (found) {
    if (doc_) {
      // Null when the found attribute was the last one; the next read then scans from the start.
      hint_ = found.next_attribute();
      hintGeneration_ = doc_->generation_;
    }
    return found.value();
  }
  noteNewAttribute(name);
  mut().append_attribute(std::string(name).c_str());
  return {};
}

// Only a prefixed new name can share a local name with an existing one. Once that is possible,
// hints stay off for the document until it is cleared or loaded again.
void TXMLNode::noteNewAttribute(std::string_view name) const {
  // A prefixed name may share its local name with an attribute already there.
  if (doc_ && name.find(':') != std::string_view::npos) doc_->uniqueAttributeNames_ = false;
}

// Trims spaces, tabs and line breaks at both ends and allows one leading '+', which from_chars
// rejects; the rest must be a whole int. " 12 " and "+12" give 12, while "12a", "1.0" and values
// outside int raise Failure naming the attribute and element.
int ParseIntAttr(const std::optional<std::string>& text, std::string_view name, const std::string& element) {
  const std::string what = "attribute \"" + std::string(name) + "\" of \"" + element + "\"";
  if (!text) throw Failure(what + " is missing");
  const auto first = text->find_first_not_of(" \t\r\n");
  const auto last = text->find_last_not_of(" \t\r\n");
  if (first == std::string::npos) throw Failure(what + " is empty");
  const char* b = text->data() + first;
  const char* e = text->data() + last + 1;
  if (*b == '+') ++b;
  int value = 0;
  const auto [p, ec] = std::from_chars(b, e, value);
  if (ec != std::errc() || p != e) throw Failure(what + " is \"" + *text + "\", not an integer");
  return value;
}

int TXMLNode::ReadIntAttr(std::string_view name) const {
  // Read without creating, so that a missing attribute is told apart from an empty one.
  return ParseIntAttr(Attribute(name), name, NodeName());
}

// Returns the first element child matching `tag` by qualified or local name in this node's
// namespace. When there is none, one is appended with this node's prefix, so asking for a missing
// child creates it.
TXMLNode TXMLNode::Child(std::string_view tag) const {
  if (!node_) return {};
  const std::string_view prefix = prefixOf(node_.name());
  std::optional<std::string_view> ns;
  for (pugi::xml_node c = node_.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element || !nameMatches(c.name(), tag)) continue;
    if (inParentNamespace(c, node_, prefix, ns)) return TXMLNode(c, doc_);
  }
  pugi::xml_node c = mut().append_child(qualified(prefix, tag).c_str());
  if (doc_) doc_->Invalidate(node_);
  return TXMLNode(c, doc_);
}

int TXMLNode::CountItems(std::string_view tag) const {
  if (!node_) return 0;
  if (doc_) return static_cast<int>(doc_->Items(*this, tag)->size());
  std::vector<pugi::xml_node> items;
  collectItems(node_, tag, items);
  return static_cast<int>(items.size());
}

// A null node has no items, so every index raises Failure. The cached list is read before anything
// can change the cache.
TXMLNode TXMLNode::ItemAt(std::string_view tag, int index) const {
  std::vector<pugi::xml_node> local;
  const std::vector<pugi::xml_node>* items = &local;
  if (doc_ && node_) items = doc_->Items(*this, tag);
  else if (node_) collectItems(node_, tag, local);
  if (index < 0 || static_cast<std::size_t>(index) >= items->size())
    throw Failure("List index out of bounds (" + std::to_string(index) + ")");
  return TXMLNode((*items)[static_cast<std::size_t>(index)], doc_);
}

TXMLNode TXMLNode::AddItem(std::string_view tag) const {
  if (!node_) return {};
  pugi::xml_node c = mut().append_child(qualified(prefixOf(node_.name()), tag).c_str());
  if (doc_) doc_->Invalidate(node_);
  return TXMLNode(c, doc_);
}

// The new item goes before the child node at `position`, counting text and comments as well. A
// position at or past the number of children appends, and a negative one inserts first; with
// children text, item, item, position 1 puts it before the first item.
TXMLNode TXMLNode::InsertItem(std::string_view tag, int position) const {
  if (!node_) return {};
  // The position counts every child node, items or not.
  pugi::xml_node before = node_.first_child();
  for (int i = 0; before && i < position; ++i) before = before.next_sibling();
  const std::string name = qualified(prefixOf(node_.name()), tag);
  pugi::xml_node c = before ? mut().insert_child_before(name.c_str(), before) : mut().append_child(name.c_str());
  if (doc_) doc_->Invalidate(node_);
  return TXMLNode(c, doc_);
}

// ---------------------------------------------------------------------------------------
// Child lists

int TXMLNodeList::Count() const {
  // Counts every child node of any type, unlike CountItems.
  int n = 0;
  for (pugi::xml_node c = owner_.dom().first_child(); c; c = c.next_sibling()) ++n;
  return n;
}

TXMLNode TXMLNodeList::operator[](int index) const {
  int i = 0;
  if (index >= 0)
    for (pugi::xml_node c = owner_.dom().first_child(); c; c = c.next_sibling(), ++i)
      if (i == index) return TXMLNode(c, owner_.document());
  throw Failure("List index out of bounds (" + std::to_string(index) + ")");
}

// An owner in no namespace leaves `ns` empty, which accepts any namespace.
TXMLNode TXMLNodeList::FindNode(std::string_view name) const {
  return FindNode(name, elementNamespace(owner_.dom()));
}

// Returns a null node when nothing matches; unlike Child, it never creates one.
TXMLNode TXMLNodeList::FindNode(std::string_view name, std::string_view ns) const {
  for (pugi::xml_node c = owner_.dom().first_child(); c; c = c.next_sibling()) {
    TXMLNode n(c, owner_.document());
    if (n.Matches(name, ns)) return n;
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// Document

struct TXMLDocument::ItemCache {
  struct Entry {
    std::string tag;
    std::vector<pugi::xml_node> items;
  };
  std::unordered_map<const void*, std::vector<Entry>> byParent;
};

TXMLDocument::TXMLDocument() : cache_(std::make_unique<ItemCache>()) {}
TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear() {
  doc_.reset();
  active_ = false;
  uniqueAttributeNames_ = true;
  InvalidateCache();
}

void TXMLDocument::InvalidateCache() {
  cache_->byParent.clear();
  ++generation_;
}

// Drops one parent's lists only, since no other parent's children changed; the generation stays,
// so attribute hints survive a new child.
void TXMLDocument::Invalidate(pugi::xml_node parent) { cache_->byParent.erase(parent.internal_object()); }

// Builds the list on first request and returns a pointer into the cache. The pointer stays valid
// until the next Items call for the same parent, which may grow that parent's entry vector, or
// until the lists are invalidated.
const std::vector<pugi::xml_node>* TXMLDocument::Items(const TXMLNode& parent, std::string_view tag) {
  auto& entries = cache_->byParent[parent.dom().internal_object()];
  for (auto& e : entries)
    if (e.tag == tag) return &e.items;
  entries.push_back({std::string(tag), {}});
  collectItems(parent.dom(), tag, entries.back().items);
  return &entries.back().items;
}

// Checks run from cheapest to costliest: the size, then the prescan, so an oversized tree or a NUL
// reference is refused before anything is built, then the parse, the top-level nodes and the
// duplicate attributes. Any failure leaves the document empty and not active.
bool TXMLDocument::LoadXML(std::string_view text, std::string* reason) {
  Clear();
  auto fail = [&](std::string why) {
    doc_.reset();
    if (reason) *reason = std::move(why);
    return false;
  };
  if (text.size() > kMaxDocumentBytes)
    return fail("the document is " + std::to_string(text.size() / (1024 * 1024)) +
                " MB, more than the " + std::to_string(kMaxDocumentBytes / (1024 * 1024)) + " MB accepted");
  const XMLPrescan scan = PrescanXML(text);
  if (scan.startTags > kMaxDocumentElements)
    return fail("the document has more than " + std::to_string(kMaxDocumentElements) +
                " elements, more than accepted");
  if (scan.nulReference >= 0)
    return fail("not well-formed XML at " + describePosition(text, scan.nulReference) +
                ": a character reference to NUL (&#0;), which XML does not allow");
  // DOCTYPE is kept as a node so that the loop below can find it and refuse it.
  const unsigned options = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                           pugi::parse_pi | pugi::parse_doctype;
  const pugi::xml_parse_result r = doc_.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  if (!r) {
    if (r.status == pugi::status_no_document_element) return fail("not well-formed XML: no root element");
    return fail("not well-formed XML at " + describePosition(text, r.offset) + ": " + r.description());
  }
  int roots = 0;
  std::string elementName;
  for (pugi::xml_node c = doc_.first_child(); c; c = c.next_sibling()) {
    switch (c.type()) {
      case pugi::node_doctype:
        return fail("document type declarations (DOCTYPE) are not accepted");
      case pugi::node_element:
        // pugixml accepts several top-level elements; a document may have only one.
        if (++roots > 1) return fail("not well-formed XML: more than one root element");
        break;
      default:
        break;
    }
  }
  bool shared = false;
  if (const char* dup = duplicateAttribute(doc_.document_element(), elementName, shared))
    return fail("not well-formed XML: duplicate attribute \"" + std::string(dup) + "\" in element \"" + elementName + "\"");
  uniqueAttributeNames_ = !shared;
  active_ = true;
  return true;
}

std::string TXMLDocument::XML() const {
  StringWriter w;
  doc_.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return w.out;
}

// True when every needle occurs in the serialised text. Serialisation stops as soon as the last
// needle is seen, so the full text is often never built; an empty list is true.
bool TXMLDocument::XMLContains(std::initializer_list<std::string_view> needles) const {
  SearchWriter w;
  w.needles.assign(needles.begin(), needles.end());
  w.found.assign(w.needles.size(), false);
  w.missing = w.needles.size();
  if (w.missing == 0) return true;
  for (auto n : needles) w.keep = std::max(w.keep, n.size());
  if (w.keep > 0) --w.keep;
  try {
    doc_.save(w, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  } catch (const AllFound&) {
    return true;
  }
  return false;
}

TXMLNode TXMLDocument::DocumentElement() { return TXMLNode(doc_.document_element(), this); }

// With no root, creates one named `tag` that declares `ns` as its default namespace. Otherwise the
// root must match `tag` and, when given, `ns`; a mismatch raises Failure describing the actual
// root, such as its name with an undeclared prefix, no namespace or its own namespace.
TXMLNode TXMLDocument::BindRoot(std::string_view tag, std::string_view ns) {
  pugi::xml_node root = doc_.document_element();
  if (!root) {
    root = doc_.append_child(std::string(tag).c_str());
    if (!ns.empty()) root.append_attribute("xmlns").set_value(std::string(ns).c_str());
    active_ = true;
    InvalidateCache();
    return TXMLNode(root, this);
  }
  TXMLNode node(root, this);
  if (node.Matches(tag, ns)) return node;
  std::string why = "the root element is \"" + node.NodeName() + "\"";
  const std::string actual = node.NamespaceURI();
  if (actual.empty() && !node.Prefix().empty())
    why += " with the undeclared prefix \"" + node.Prefix() + "\"";
  else
    why += actual.empty() ? " in no namespace" : " in namespace \"" + actual + "\"";
  why += ", not \"" + std::string(tag) + "\"";
  if (!ns.empty()) why += " in namespace \"" + std::string(ns) + "\"";
  throw Failure(why);
}

}  // namespace tz::xml
