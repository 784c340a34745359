/*
 * Wraps the conversion pipeline: ConvierteCFD instantiates ConvierteCFDCon with the program's
 * document classes, and the helpers here word its failures. TextoDeVersion repeats the detection's
 * case-insensitive textual search, so the version it reports is the one the detection saw.
 * MotivoDeDeteccion prefers the root attribute of a parsed document when there is one.
 */
#include "app/pipeline.h"

#include <filesystem>
#include <system_error>

#include "app/pipeline_impl.h"
#include "binding/xml_node.h"
#include "cfd/detecta_version.h"
#include "util/archivo.h"

namespace tz {
namespace {

// ASCII only: bytes outside a to z, including those of multibyte UTF-8 characters, are returned
// unchanged.
char Mayuscula(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the text side is folded, so buscado must already be upper case, as both callers pass it;
// searching "<cfdi:Comprobante" for "COMPROBANTE" gives 6.
std::size_t BuscaSinMayusculas(std::string_view texto, std::string_view buscado, std::size_t desde = 0) {
  for (std::size_t i = desde; i + buscado.size() <= texto.size(); ++i) {
    std::size_t k = 0;
    while (k < buscado.size() && Mayuscula(texto[i + k]) == buscado[k]) ++k;
    if (k == buscado.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string EntradaQuePisaria(const std::string& PDFFName, const std::string& XMLFName,
                              const std::string& plantilla, const std::string& LogoFName) {
  const struct {
    const std::string* ruta;
    const char* que;
  } entradas[] = {{&XMLFName, "the document"}, {&plantilla, "the template"}, {&LogoFName, "the logo"}};
  for (const auto& e : entradas) {
    // XML passed as text has no file that could be overwritten, so only the template and the logo
    // are compared then; otherwise the first match in the order document, template, logo is
    // reported.
    if (e.ruta == &XMLFName && EsTextoXML(XMLFName)) continue;
    if (MismoArchivo(PDFFName, *e.ruta))
      return PDFFName + ": the PDF would overwrite " + e.que + " " + *e.ruta + "; give another pdf= file";
  }
  return {};
}

std::string NombreDelDocumento(const std::string& XMLFName) {
  return EsTextoXML(XMLFName) ? std::string("XML text") : XMLFName;
}

std::string TextoDeVersion(std::string_view xml) {
  // The same textual look as the detection: the first "Comprobante" in any letter case,
  // then version="..." inside its start tag.
  const std::string_view raiz = "COMPROBANTE";
  // Example: for <cfdi:Comprobante Version="4.0"> the tag slice is ` Version="4.0"`, the attribute
  // is found at 1 and "4.0" is returned; `version = "4.0"` with blanks, or single quotes, yields
  // empty.
  const std::size_t en = BuscaSinMayusculas(xml, raiz);
  if (en == std::string_view::npos) return {};
  const std::size_t fin = xml.find('>', en + raiz.size());
  if (fin == std::string_view::npos) return {};
  // The slice ends at the first '>' after the name, so only what precedes it is searched for the
  // attribute.
  const std::string_view etiqueta = xml.substr(en + raiz.size(), fin - en - raiz.size());
  const std::string_view atributo = "VERSION=\"";
  const std::size_t v = BuscaSinMayusculas(etiqueta, atributo);
  if (v == std::string_view::npos) return {};
  const std::size_t cierre = etiqueta.find('"', v + atributo.size());
  if (cierre == std::string_view::npos) return {};
  return std::string(etiqueta.substr(v + atributo.size(), cierre - v - atributo.size()));
}

std::string MotivoDeDeteccion(const std::string& XMLFName, int codigo) {
  const std::string nombre = NombreDelDocumento(XMLFName);
  std::string texto;
  if (EsTextoXML(XMLFName)) {
    texto = XMLFName;
  } else {
    std::string por_que;
    texto = LeeArchivoTexto(XMLFName, &por_que);
    // A file that cannot be read is reported by LeeArchivoTexto's own reason, returned as it
    // stands.
    if (!por_que.empty()) return por_que;
    if (texto.empty()) return nombre + ": the file is empty";
  }
  // The root's own attribute, when the document parses, is what the version really is.
  const std::string deRaiz = TextoDeVersionDeRaiz(texto);
  // A nonzero code is a version the detection found but does not know; the parsed root's value is
  // preferred over the textual one.
  if (codigo != 0)
    return nombre + ": unknown version \"" + (deRaiz.empty() ? TextoDeVersion(texto) : deRaiz) + "\"";
  // Nothing recognisable: say what is wrong with the XML, when something is.
  xml::TXMLDocument doc;
  std::string por_que;
  if (!doc.LoadXML(texto, &por_que)) return nombre + ": " + por_que;
  const xml::TXMLNode raiz = doc.DocumentElement();
  if (raiz.LocalName() != "Comprobante")
    return nombre + ": not a CFD/CFDI: the root element is <" + raiz.NodeName() + ">, not a Comprobante";
  const std::string version = deRaiz.empty() ? TextoDeVersion(texto) : deRaiz;
  if (version.empty())
    return nombre + ": the Comprobante has no version=\"...\" attribute";
  return nombre + ": unknown version \"" + version + "\"";
}


ResultadoConversion ConvierteCFD(ModulosDeReporte& modulos, const std::string& XMLFName,
                                 const std::string& PDFFName, const std::string& RepFName,
                                 std::string RepFName32, std::string RepFName33,
                                 std::string RepFName40, std::string RepFNameNomina32,
                                 std::string RepFNameNomina33, std::string RepFNameNomina40,
                                 std::string RepFNamePagos33, std::string RepFNamePagos40,
                                 const std::string& LogoFName, const std::string& CondicionesVenta,
                                 TDestino Destino) {
  return ConvierteCFDCon<DocumentosCFD>(
      modulos, XMLFName, PDFFName, RepFName, std::move(RepFName32), std::move(RepFName33),
      std::move(RepFName40), std::move(RepFNameNomina32), std::move(RepFNameNomina33),
      std::move(RepFNameNomina40), std::move(RepFNamePagos33), std::move(RepFNamePagos40),
      LogoFName, CondicionesVenta, Destino);
}

}  // namespace tz
