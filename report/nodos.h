#pragma once
// Reading a document for printing without changing it.  The typed bindings create every
// element and attribute they are asked for; the report modules ask for many that a given
// document does not carry, and some of what they read (the complement objects) belongs
// to the caller's document, so these helpers read the tree as it is.
#include <string>
#include <string_view>
#include <vector>

#include "binding/xml_node.h"

namespace tz::reporte {

// The attribute `name` (qualified or local name) of `node`; empty when the node is null
// or has no such attribute.
std::string Atributo(const xml::TXMLNode& node, std::string_view name);

// An attribute the printout writes as a number: xml::Failure, naming the attribute and the
// element, when it is missing, empty or not an integer.
int Entero(const xml::TXMLNode& node, std::string_view name);

// Is the attribute there at all (even empty)?
bool TieneAtributo(const xml::TXMLNode& node, std::string_view name);

// The first child element named `name` (qualified or local) in the node's own namespace;
// a null node when there is none.
xml::TXMLNode Hijo(const xml::TXMLNode& node, std::string_view name);

// The child elements named `name` in the node's own namespace, in document order.
std::vector<xml::TXMLNode> Hijos(const xml::TXMLNode& node, std::string_view name);

// The first child that is an element, whatever its name; null when there is none.
xml::TXMLNode PrimerElemento(const xml::TXMLNode& node);

}  // namespace tz::reporte
