#pragma once
// Parameters taken from an attribute as the printed forms derive them: as written, as
// money, or as a catalogue code with its description.  The attribute is read as it is
// (nothing is created); an absent one gives an empty value.
#include <string>
#include <string_view>

#include "binding/xml_node.h"
#include "report/engine.h"

namespace tz {

class Catalogo;

class AsignaParametros {
 public:
  AsignaParametros(report::Engine& engine, const Catalogo& catalogo) : engine_(engine), catalogo_(catalogo) {}

  void raw(const char* param, const xml::TXMLNode& n, std::string_view attr) const;
  void money(const char* param, const xml::TXMLNode& n, std::string_view attr) const;
  void cat(const char* param, const xml::TXMLNode& n, std::string_view attr, const char* seccion) const;

 private:
  report::Engine& engine_;
  const Catalogo& catalogo_;
};

// "ClaveMoneda" (the currency code, also for pesos) and "ValorTipoCambio" (the exchange rate
// alone), each set only when the document has it: the values the labelled "Moneda" and
// "TipoCambio" parameters carry, for templates that print their own labels.
void ParametrosSinEtiqueta(report::Engine& engine, const std::string& moneda, const std::string& tipoCambio);

}  // namespace tz
