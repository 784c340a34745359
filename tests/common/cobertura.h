#pragma once
// How much of a document reaches its printout: every attribute value the document carries
// (seals, certificates and namespace declarations aside) is looked for in the text of its
// PDF, allowing the forms the printout writes it in (money with separators, a date with
// blanks for its "T", a code in upper case).  Blanks are ignored on both sides, so a value
// wrapped over two lines or printed with "·" for its blanks still counts.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "util/importe.h"
#include "util/number.h"

namespace tz::testing {

struct ValorAusente {
  std::string elemento;  // qualified name
  std::string atributo;
  std::string valor;
};

struct Cobertura {
  int valores = 0;
  int encontrados = 0;
  std::vector<ValorAusente> ausentes;

  double Fraccion() const { return valores == 0 ? 1.0 : static_cast<double>(encontrados) / valores; }
  void Suma(const Cobertura& otra) {
    valores += otra.valores;
    encontrados += otra.encontrados;
    ausentes.insert(ausentes.end(), otra.ausentes.begin(), otra.ausentes.end());
  }
};

// The text without blanks (and without the middle dot the original strings print blanks as).
inline std::string SinBlancos(std::string_view t) {
  std::string out;
  out.reserve(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\v') continue;
    if (c == 0xC2 && i + 1 < t.size() &&
        (static_cast<unsigned char>(t[i + 1]) == 0xB7 || static_cast<unsigned char>(t[i + 1]) == 0xA0)) {
      ++i;  // "·" and the no-break space
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// Attributes that are no data a reader looks for: seals, certificates, namespaces.
inline bool EsSelloOCertificado(std::string_view nombre) {
  const std::size_t dos = nombre.find(':');
  const std::string_view local = dos == std::string_view::npos ? nombre : nombre.substr(dos + 1);
  if (nombre.rfind("xmlns", 0) == 0 || local == "schemaLocation") return true;
  for (std::string_view s : {"Sello", "sello", "SelloCFD", "selloCFD", "SelloSAT", "selloSAT", "Certificado",
                             "certificado", "SelloPago", "CertPago"}) {
    if (local == s) return true;
  }
  return false;
}

// The ways `valor` may stand in the printout, without blanks.
inline std::vector<std::string> FormasImpresas(const std::string& valor) {
  std::vector<std::string> formas;
  const std::string v = SinBlancos(valor);
  formas.push_back(v);
  std::string mayusculas = v;
  std::transform(mayusculas.begin(), mayusculas.end(), mayusculas.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
  if (mayusculas != v) formas.push_back(mayusculas);
  // A date and time prints with blanks for its "T".
  if (v.size() >= 19 && v[4] == '-' && v[7] == '-' && (v[10] == 'T' || v[10] == 't')) {
    formas.push_back(v.substr(0, 10) + v.substr(11));
  }
  // A whole number prints as a number ("0042" as 42).
  if (!v.empty() && std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const std::size_t i = v.find_first_not_of('0');
    formas.push_back(i == std::string::npos ? "0" : v.substr(i));
  }
  // A description's "--", "\n" and "\t" print as line breaks and tabs.
  std::string sinEscapes = v;
  for (const char* e : {"--", "\\n", "\\t"})
    for (std::size_t p; (p = sinEscapes.find(e)) != std::string::npos;) sinEscapes.erase(p, std::string_view(e).size());
  if (sinEscapes != v) formas.push_back(sinEscapes);
  // An amount prints as money, with or without its sign, or with its thousands separated.
  if (parseNumber(valor).has_value()) {
    const std::string dinero = SinBlancos(FormatoMonedaTexto(valor));
    formas.push_back(dinero);
    if (dinero.size() > 1) formas.push_back(dinero.substr(1));
  }
  return formas;
}

// Every attribute value of the XML text looked for in the printout's text.  `xml` must be
// well-formed; the walk is iterative.
inline Cobertura MideCobertura(const std::string& xml, const std::string& textoPdf) {
  Cobertura c;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default)) return c;
  const std::string impreso = SinBlancos(textoPdf);
  std::vector<pugi::xml_node> pendientes{doc.document_element()};
  while (!pendientes.empty()) {
    const pugi::xml_node n = pendientes.back();
    pendientes.pop_back();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const std::string valor = a.value();
      if (SinBlancos(valor).empty() || EsSelloOCertificado(a.name())) continue;
      ++c.valores;
      bool visto = false;
      for (const std::string& forma : FormasImpresas(valor)) {
        if (impreso.find(forma) != std::string::npos) {
          visto = true;
          break;
        }
      }
      if (visto) {
        ++c.encontrados;
      } else {
        c.ausentes.push_back({n.name(), a.name(), valor});
      }
    }
    for (pugi::xml_node h = n.last_child(); h; h = h.previous_sibling())
      if (h.type() == pugi::node_element) pendientes.push_back(h);
  }
  return c;
}

}  // namespace tz::testing
