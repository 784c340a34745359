/*
 * AsignaParametros binds an engine and a catalogue. Each of its methods reads one attribute
 * through reporte::Atributo and sets one engine parameter, either as written, as money text or as
 * a catalogue description. ParametrosSinEtiqueta sets a parameter only for a non-empty value, so
 * an earlier value under the same name stays as it was.
 */
#include "report/parametros.h"

#include "report/nodos.h"
#include "util/catalogo.h"
#include "util/importe.h"

namespace tz {

void AsignaParametros::raw(const char* param, const xml::TXMLNode& n, std::string_view attr) const {
  engine_.setParam(param, reporte::Atributo(n, attr));
}

void AsignaParametros::money(const char* param, const xml::TXMLNode& n, std::string_view attr) const {
  engine_.setParam(param, FormatoMonedaTexto(reporte::Atributo(n, attr)));
}

void AsignaParametros::cat(const char* param, const xml::TXMLNode& n, std::string_view attr,
                           const char* seccion) const {
  engine_.setParam(param, DescripcionCatalogo(catalogo_, seccion, reporte::Atributo(n, attr)));
}

void ParametrosSinEtiqueta(report::Engine& engine, const std::string& moneda, const std::string& tipoCambio) {
  if (!moneda.empty()) engine.setParam("ClaveMoneda", moneda);
  if (!tipoCambio.empty()) engine.setParam("ValorTipoCambio", tipoCambio);
}

}  // namespace tz
