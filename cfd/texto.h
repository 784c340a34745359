#pragma once
// Reading the documents and text files the program is given.
#include <string>
#include <string_view>

namespace tz {

// A value given as a document is XML text when it is this long or longer (in UTF-16 code
// units) and a file path when shorter.  Detection and loading decide the same way.
inline constexpr std::size_t kLongitudTextoXML = 256;
bool EsTextoXML(std::string_view valor);

// Decodes the bytes of a text file to UTF-8: strict UTF-8 (a leading byte-order mark is
// skipped); failing that, by its byte-order mark (UTF-8 leniently, UTF-16 LE or BE), or
// without one as Windows-1252.  Line ends become CR LF, written after every line.
std::string DecodificaTexto(std::string_view bytes);

// The text of a file, decoded by DecodificaTexto.  Empty when the file does not exist, cannot
// be read or is larger than xml::kMaxDocumentBytes; `error`, when given, then receives the
// reason ("factura.xml: file not found").
std::string LeeArchivoTexto(const std::string& FileName, std::string* error = nullptr);

}  // namespace tz
