/*
 * Read-only helpers over xml::TXMLNode. Each one returns an empty string, false or a null node
 * when given a null node, so callers can chain lookups such as Hijo(Hijo(x, "A"), "B") without
 * checking each step. Hijos and PrimerElemento walk the underlying pugi children directly and wrap
 * every element they keep in a TXMLNode bound to the same document. Entero leaves parsing and
 * error reporting to xml::ParseIntAttr.
 */
#include "report/nodos.h"

namespace tz::reporte {

std::string Atributo(const xml::TXMLNode& node, std::string_view name) {
  if (!node) return {};
  std::optional<std::string> v = node.Attribute(name);
  return v ? std::move(*v) : std::string();
}

int Entero(const xml::TXMLNode& node, std::string_view name) {
  // A null node reaches the parser as an absent attribute (std::nullopt), so it is handled the
  // same way as a missing one.
  return xml::ParseIntAttr(node ? node.Attribute(name) : std::nullopt, name, node.NodeName());
}

bool TieneAtributo(const xml::TXMLNode& node, std::string_view name) {
  return node && node.Attribute(name).has_value();
}

xml::TXMLNode Hijo(const xml::TXMLNode& node, std::string_view name) {
  if (!node) return {};
  return node.ChildNodes().FindNode(name);
}

std::vector<xml::TXMLNode> Hijos(const xml::TXMLNode& node, std::string_view name) {
  std::vector<xml::TXMLNode> out;
  if (!node) return out;
  // The namespace is the parent's, so a child with the same name in another namespace is left out.
  const std::string ns = node.NamespaceURI();
  for (pugi::xml_node c = node.dom().first_child(); c; c = c.next_sibling()) {
    // Text, comment and other non-element children are skipped before the name is tested.
    if (c.type() != pugi::node_element) continue;
    xml::TXMLNode n(c, node.document());
    if (n.Matches(name, ns)) out.push_back(n);
  }
  return out;
}

xml::TXMLNode PrimerElemento(const xml::TXMLNode& node) {
  if (!node) return {};
  // Only element children count, so leading text or comments never become the result.
  for (pugi::xml_node c = node.dom().first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return xml::TXMLNode(c, node.document());
  return {};
}

}  // namespace tz::reporte
