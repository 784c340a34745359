/*
 * Finds a document's generation code in two ways: a case-insensitive scan of the raw text for the
 * Comprobante tag and its Version attribute, and a real parse of the root element. Both ways end
 * in CodigoDeVersion, which drops the dots and reads the rest as a decimal number.
 */
#include "cfd/detecta_version.h"

#include <charconv>

#include "binding/xml_node.h"
#include "cfd/texto.h"

namespace tz {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Position of `needle` (upper case) in `text`, ignoring the case of ASCII letters.
std::size_t findUpper(std::string_view text, std::string_view needle, std::size_t from = 0) {
  if (needle.size() > text.size()) return std::string_view::npos;
  // The needle must already be upper case, since only the text side is folded.
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && upper(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

}  // namespace

int DetectaVersionTexto(std::string_view text) {
  const std::string_view root = "COMPROBANTE";
  const std::size_t at = findUpper(text, root);
  if (at == std::string_view::npos) return 0;
  const std::size_t tagEnd = text.find('>', at + root.size());
  if (tagEnd == std::string_view::npos) return 0;
  const std::string_view tag = text.substr(at + root.size(), tagEnd - at - root.size());

  const std::string_view attr = "VERSION=\"";
  const std::size_t v = findUpper(tag, attr);
  if (v == std::string_view::npos) return 0;
  const std::size_t valueEnd = tag.find('"', v + attr.size());
  if (valueEnd == std::string_view::npos) return 0;
  // For example, <cfdi:Comprobante Version="3.3" ...> gives the value 3.3 and the code 33.
  return CodigoDeVersion(tag.substr(v + attr.size(), valueEnd - v - attr.size()));
}

int CodigoDeVersion(std::string_view version) {
  std::string digits;
  for (char c : version)
    if (c != '.') digits += c;

  const char* b = digits.data();
  const char* e = b + digits.size();
  // A leading '+' is skipped because from_chars rejects it. "4.0" becomes "40" and parses to 40,
  // while "", "4.x" or a number too large for int all give 0.
  if (b != e && *b == '+') ++b;
  int value = 0;
  const auto [p, ec] = std::from_chars(b, e, value);
  if (b == e || ec != std::errc() || p != e) return 0;
  return value;
}

std::string TextoDeVersionDeRaiz(std::string_view text) {
  xml::TXMLDocument doc;
  if (!doc.LoadXML(text)) return {};
  const xml::TXMLNode root = doc.DocumentElement();
  if (!root || root.LocalName() != "Comprobante") return {};
  // "Version" is tried before "version"; when neither is present, the empty value of the missing
  // attribute gives an empty result.
  if (const pugi::xml_attribute a = root.dom().attribute("Version")) return a.value();
  return root.dom().attribute("version").value();
}

int VersionDeRaiz(const std::string& XMLFName) {
  return CodigoDeVersion(TextoDeVersionDeRaiz(EsTextoXML(XMLFName) ? XMLFName : LeeArchivoTexto(XMLFName)));
}

int DetectaVersion(const std::string& XMLFName) {
  if (EsTextoXML(XMLFName)) return DetectaVersionTexto(XMLFName);
  return DetectaVersionTexto(LeeArchivoTexto(XMLFName));
}

}  // namespace tz
