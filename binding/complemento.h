#pragma once
// Base of the complement objects: each owns a small document of its own holding one complement
// (the stamp, a payroll, a payments complement...) and exposes its typed root.
//
// A document class hands the XML text of a complement it found to the object's loading method
// (SetNomina, SetTimbre...).  Until then the object holds an empty complement of its kind, so
// its readers return empty values and its lists count 0.
#include <memory>
#include <string>
#include <string_view>

#include "binding/xml_node.h"

namespace tz {

// What the empty complement of a kind looks like: `<prefijo:raiz xmlns:prefijo="namespace"/>`,
// with the version attribute written when the kind has one, and one more attribute for the
// kinds that carry a default value (the donees' legend).
struct TPlantillaComplemento {
  std::string_view prefijo;
  std::string_view raiz;
  std::string_view espacio;  // namespace path after the tax authority's base
  std::string_view atributoVersion = {};
  std::string_view version = {};
  std::string_view atributoExtra = {};
  std::string_view valorExtra = {};
};

template <class Raiz, Raiz (*Vincula)(xml::TXMLDocument&)>
class TComplemento {
 public:
  TComplemento(const TComplemento&) = delete;
  TComplemento& operator=(const TComplemento&) = delete;

  // The object's own document and its typed root: the last complement loaded, or the empty one.
  xml::TXMLDocument& XMLDoc() { return *doc_; }
  const xml::TXMLDocument& XMLDoc() const { return *doc_; }
  Raiz Datos() const { return datos_; }

  // Back to the empty complement of this kind.
  void ClearData() {
    std::string xml;
    xml.append("<").append(plantilla_.prefijo).append(":").append(plantilla_.raiz);
    xml.append(" xmlns:").append(plantilla_.prefijo).append("=\"");
    xml.append(xml::SatNamespace(plantilla_.espacio)).append("\"/>");
    Carga(xml);
    if (!plantilla_.version.empty()) datos_.SetAttribute(plantilla_.atributoVersion, plantilla_.version);
    if (!plantilla_.atributoExtra.empty()) datos_.SetAttribute(plantilla_.atributoExtra, plantilla_.valorExtra);
  }

 protected:
  explicit TComplemento(const TPlantillaComplemento& plantilla)
      : plantilla_(plantilla), doc_(std::make_unique<xml::TXMLDocument>()) {
    ClearData();
  }
  ~TComplemento() = default;

  // Parses `XML` (one element with its subtree, as TXMLNode::XML() writes it) and binds its
  // root.  Raises xml::Failure, naming the complement and what is wrong, when the text is not
  // well-formed or its root is not this complement; the previous document and Datos() are
  // then kept as they were, so what was read before stays valid.
  void Carga(std::string_view XML) {
    auto nuevo = std::make_unique<xml::TXMLDocument>();
    std::string why;
    if (!nuevo->LoadXML(XML, &why)) throw xml::Failure(Nombre() + ": " + why);
    Raiz raiz;
    try {
      raiz = Vincula(*nuevo);
    } catch (const xml::Failure& e) {
      throw xml::Failure(Nombre() + ": " + e.what());
    }
    doc_ = std::move(nuevo);
    datos_ = raiz;
  }

 private:
  std::string Nombre() const {
    return "complement " + std::string(plantilla_.prefijo) + ":" + std::string(plantilla_.raiz);
  }

  TPlantillaComplemento plantilla_;
  std::unique_ptr<xml::TXMLDocument> doc_;  // on the heap: Datos() keeps pointing into it
  Raiz datos_;
};

}  // namespace tz
