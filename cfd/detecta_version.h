#pragma once
#include <string>
#include <string_view>

namespace tz {

// Generation codes answered by DetectaVersion.
inline constexpr int kCFD20 = 20, kCFD22 = 22, kCFDI30 = 30, kCFDI32 = 32, kCFDI33 = 33, kCFDI40 = 40;

inline constexpr bool EsVersionConocida(int code) {
  return code == kCFD20 || code == kCFD22 || code == kCFDI30 || code == kCFDI32 || code == kCFDI33 ||
         code == kCFDI40;
}

// The schema generation of a document, given as a path or as XML text (EsTextoXML), from a
// purely textual look at the version attribute of the Comprobante start tag: 20, 22, 30, 32,
// 33 or 40 for the known versions, another number for an unknown one, 0 when nothing usable
// is found (no file, no Comprobante, no version="..." in double quotes).
int DetectaVersion(const std::string& XMLFName);

// The same look, on XML text.
int DetectaVersionTexto(std::string_view text);

// The generation code of a version text: "4.0" gives 40; 0 when it is not a number.
int CodigoDeVersion(std::string_view version);

// What the parsed document says where the textual look is misled by the spelling (a
// comment or processing instruction naming the Comprobante before the root, single
// quotes, blanks around "="): the version attribute of the root element when that is a
// Comprobante ("Version", else "version"), as a generation code; 0 when the text does not
// parse or its root is no Comprobante.  The root's namespace is left to the loader of that
// generation, which names it when it is not the generation's own.
int VersionDeRaiz(const std::string& XMLFName);

// The version attribute's text of a Comprobante root; empty when there is none.
std::string TextoDeVersionDeRaiz(std::string_view text);

}  // namespace tz
