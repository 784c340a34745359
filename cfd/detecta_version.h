#pragma once
#include <string>
#include <string_view>

namespace tz {

// Generation codes answered by DetectaVersion.
inline constexpr int kCFD20 = 20, kCFD22 = 22, kCFDI30 = 30, kCFDI32 = 32, kCFDI33 = 33, kCFDI40 = 40;

// The schema generation of a document, given as a path or as XML text (EsTextoXML), from a
// purely textual look at the version attribute of the Comprobante start tag: 20, 22, 30, 32,
// 33 or 40 for the known versions, another number for an unknown one, 0 when nothing usable
// is found (no file, no Comprobante, no version="..." in double quotes).
int DetectaVersion(const std::string& XMLFName);

// The same look, on XML text.
int DetectaVersionTexto(std::string_view text);

}  // namespace tz
