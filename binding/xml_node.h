#pragma once
// Node access layer over pugixml.
//
// The typed bindings (generated from binding/schemas/*.txt) are thin wrappers over the
// handles declared here.  The reading rules are deliberately forgiving, because templates
// ask for every field whether a document carries it or not:
//   - an absent child element or attribute reads as empty and is created empty in the
//     in-memory document (nothing on the conversion path ever saves it);
//   - a child matches by qualified or local name and by namespace URI, resolved from the
//     xmlns declarations in scope;
//   - repeated children are counted and indexed; comments, text and children of another
//     name or namespace never count.
//
// Handles are cheap values (a pugixml node plus the owning document) and must not outlive
// the document.  Every walk over the tree here is iterative: documents come from outside
// and may nest arbitrarily deep.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace tz::xml {

// Scheme and host of the tax authority's namespaces; schema paths such as "/cfd/4" follow it.
inline constexpr std::string_view kSatNamespaceBase = "http://www.sat.gob.mx";
std::string SatNamespace(std::string_view path);

inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// Documents above this size are refused before parsing: a real invoice is a few hundred
// kilobytes at most, and refusing early keeps a hostile input from exhausting memory.
inline constexpr std::size_t kMaxDocumentBytes = 64u * 1024u * 1024u;
// Nor more elements than this: the parsed tree takes some sixty bytes per element whatever
// the element's size, so a document of millions of empty elements would take gigabytes
// within the size bound.  A real invoice of thousands of concepts has tens of thousands.
inline constexpr std::size_t kMaxDocumentElements = 1000000;

// One look at XML text before it is parsed: how many start tags it has (the elements it
// holds; "<x" inside comments and CDATA counts too, so this is an upper bound) and where
// the first character reference to NUL ("&#0;", "&#x0;") starts, -1 when none.  The parser
// would cut the text at such a character without a word.
struct XMLPrescan {
  std::size_t startTags = 0;
  std::ptrdiff_t nulReference = -1;
};
XMLPrescan PrescanXML(std::string_view text);

// Raised for the failures the binding rules define: a root that does not match its
// binding, an empty integer attribute, an element without a single text node, an item
// index out of range.
class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `text`, the value of attribute `name` of element `element` (nullopt: the attribute is
// absent), as an integer: blanks around it and a leading '+' are allowed.  Failure, naming
// both, when it is missing, empty or not an integer: `attribute "anoAprobacion" of
// "Comprobante" is empty`.
int ParseIntAttr(const std::optional<std::string>& text, std::string_view name, const std::string& element);

class TXMLDocument;
class TXMLNode;

// One attribute of an element, as listed by TXMLNode::AttributeNodes().
class TXMLAttribute {
 public:
  TXMLAttribute() = default;
  explicit TXMLAttribute(pugi::xml_attribute a) : attr_(a) {}
  explicit operator bool() const { return static_cast<bool>(attr_); }
  std::string NodeName() const { return attr_.name(); }
  std::string LocalName() const;
  std::string Text() const { return attr_.value(); }
  pugi::xml_attribute dom() const { return attr_; }

 private:
  pugi::xml_attribute attr_;
};

// The attributes of one element, in document order.
class TXMLAttributeList {
 public:
  explicit TXMLAttributeList(pugi::xml_node n) : node_(n) {}
  int Count() const;
  TXMLAttribute operator[](int index) const;  // Failure when out of range

 private:
  pugi::xml_node node_;
};

// The child nodes of one node (elements, text, comments alike), in document order.
// Its default namespace is the owner's namespace URI.
class TXMLNodeList;

class TXMLNode {
 public:
  TXMLNode() = default;
  TXMLNode(pugi::xml_node node, TXMLDocument* doc) : node_(node), doc_(doc) {}

  explicit operator bool() const { return static_cast<bool>(node_); }
  pugi::xml_node dom() const { return node_; }
  TXMLDocument* document() const { return doc_; }
  bool IsElement() const { return node_.type() == pugi::node_element; }

  // Generic operations (never create anything unless stated).
  std::string NodeName() const;   // qualified name, "#text" for text nodes
  std::string LocalName() const;
  std::string Prefix() const;
  std::string NamespaceURI() const;  // resolved from the declarations in scope
  // Text of an element with a single text or CDATA child; an element without children reads
  // as empty and gets an empty text child; any other content is a Failure.
  std::string Text() const;
  // The node and its subtree as XML, carrying the namespace declarations from outside the
  // subtree that its element and attribute names use, so that the text parses on its own.
  std::string XML() const;
  bool HasChildNodes() const { return static_cast<bool>(node_.first_child()); }
  TXMLNode NextSibling() const { return TXMLNode(node_.next_sibling(), doc_); }
  TXMLNode ParentNode() const { return TXMLNode(node_.parent(), doc_); }
  TXMLNodeList ChildNodes() const;
  TXMLAttributeList AttributeNodes() const { return TXMLAttributeList(node_); }
  // Value of the first attribute whose qualified or local name is `name`; nullopt when absent.
  std::optional<std::string> Attribute(std::string_view name) const;
  // Sets (creating when absent) an attribute; `name` is used as written, prefix included.
  void SetAttribute(std::string_view name, std::string_view value) const;
  // Appends a child element named `name` in this node's namespace (with this node's prefix
  // when `name` has none).
  TXMLNode AddChild(std::string_view name) const;
  // Does this node match (tag, namespace)?  An empty namespace matches any.
  bool Matches(std::string_view tag, std::string_view ns) const;

 protected:
  // Helpers for the typed bindings.
  std::string ReadAttr(std::string_view name) const;    // creates the attribute when absent
  int ReadIntAttr(std::string_view name) const;         // Failure when missing, empty or not an integer
  void WriteAttr(std::string_view name, std::string_view value) const { SetAttribute(name, value); }
  TXMLNode Child(std::string_view tag) const;           // first match, created when absent

  // Items: children of this element with local name `tag` in this element's namespace.
  int CountItems(std::string_view tag) const;
  TXMLNode ItemAt(std::string_view tag, int index) const;  // Failure when out of range
  TXMLNode AddItem(std::string_view tag) const;
  TXMLNode InsertItem(std::string_view tag, int position) const;

  friend class TXMLList;
  friend class TXMLDocument;

 private:
  // The handle is const, the document it points into is not.
  pugi::xml_node mut() const { return node_; }
  void noteNewAttribute(std::string_view name) const;

  pugi::xml_node node_;
  TXMLDocument* doc_ = nullptr;
  // Where the next attribute read starts looking: readers go through an element's attributes
  // in schema order, which is nearly always document order.  Valid for one cache generation.
  mutable pugi::xml_attribute hint_;
  mutable std::uint64_t hintGeneration_ = 0;
};

class TXMLNodeList {
 public:
  explicit TXMLNodeList(TXMLNode owner) : owner_(owner) {}
  int Count() const;
  TXMLNode operator[](int index) const;  // Failure when out of range
  TXMLNode First() const { return TXMLNode(owner_.dom().first_child(), owner_.document()); }
  // First child element matching `name` in the owner's namespace; never creates.
  TXMLNode FindNode(std::string_view name) const;
  TXMLNode FindNode(std::string_view name, std::string_view ns) const;

 private:
  TXMLNode owner_;
};

// Base of the elements whose content is one repeated child (Conceptos, Traslados...).
class TXMLNodeCollection : public TXMLNode {
 public:
  using TXMLNode::TXMLNode;
  explicit TXMLNodeCollection(const TXMLNode& n) : TXMLNode(n) {}
};

// Base of the list objects that hold a child repeated beside other content
// (CfdiRelacionados under a 4.0 Comprobante, Parte under Concepto).  It wraps the parent.
class TXMLList {
 public:
  TXMLList() = default;
  explicit TXMLList(const TXMLNode& parent) : parent_(parent) {}
  const TXMLNode& Parent() const { return parent_; }

 protected:
  int CountItems(std::string_view tag) const { return parent_.CountItems(tag); }
  TXMLNode ItemAt(std::string_view tag, int i) const { return parent_.ItemAt(tag, i); }
  TXMLNode AddItem(std::string_view tag) const { return parent_.AddItem(tag); }
  TXMLNode InsertItem(std::string_view tag, int i) const { return parent_.InsertItem(tag, i); }

 private:
  TXMLNode parent_;
};

class TXMLDocument {
 public:
  TXMLDocument();
  ~TXMLDocument();
  TXMLDocument(const TXMLDocument&) = delete;
  TXMLDocument& operator=(const TXMLDocument&) = delete;

  // Replaces the content with the parsed text (UTF-8, whatever its declaration claims).
  // On failure the document is left empty and inactive and `reason` (when given) says what
  // is wrong and where ("line 3, column 15: ...").  Document type declarations are refused:
  // no invoice carries one, and refusing them keeps entity tricks out.
  bool LoadXML(std::string_view text, std::string* reason = nullptr);
  bool Active() const { return active_; }
  void Clear();

  // The whole document as text, attribute values in double quotes.
  std::string XML() const;
  // True when XML() would contain every one of `needles`; avoids building the text.
  bool XMLContains(std::initializer_list<std::string_view> needles) const;

  TXMLNode DocumentElement();
  // Binds the root element: returns it when it matches (tag, ns) (ns empty = any namespace),
  // creates it when the document has no root yet, and raises Failure otherwise.
  TXMLNode BindRoot(std::string_view tag, std::string_view ns);

  pugi::xml_document& dom() { return doc_; }
  const pugi::xml_document& dom() const { return doc_; }

  // The item lists are cached per parent.  Changes made through this layer keep the cache
  // right; code that changes the tree through dom() directly must call this afterwards.
  void InvalidateCache();

 private:
  friend class TXMLNode;
  struct ItemCache;
  const std::vector<pugi::xml_node>* Items(const TXMLNode& parent, std::string_view tag);
  void Invalidate(pugi::xml_node parent);

  pugi::xml_document doc_;
  bool active_ = false;
  std::unique_ptr<ItemCache> cache_;
  std::uint64_t generation_ = 1;
  // No element has two attributes of the same local name, so at most one attribute answers a
  // name and the read hint may start anywhere.
  bool uniqueAttributeNames_ = true;
};

// Namespace URI bound to `prefix` ("" = the default namespace) in the scope of `node`.
std::string_view LookupNamespace(pugi::xml_node node, std::string_view prefix);

}  // namespace tz::xml
