#pragma once
// Reading the documents and text files the program is given.
#include <string>
#include <string_view>

namespace tz {

// A value given as a document is XML text when it is this long or longer (in UTF-16 code
// units) and a file path when shorter.  Detection and loading decide the same way.
inline constexpr std::size_t kLongitudTextoXML = 256;
bool EsTextoXML(std::string_view valor);

// Decodes the bytes of a text file to UTF-8 (decodeText of util/utf.h: by its byte-order
// mark; UTF-8, also with a few invalid bytes read as U+FFFD; UTF-16 without a mark; else
// Windows-1252).  Line ends become CR LF, written after every line.  `aviso`, when given,
// receives what the user should know about how the text was read, or is cleared.
std::string DecodificaTexto(std::string_view bytes, std::string* aviso = nullptr);

// The text of a file, decoded by DecodificaTexto.  Empty when the file does not exist, is not
// a regular file, cannot be read or is larger than xml::kMaxDocumentBytes; `error`, when
// given, then receives the reason ("factura.xml: file not found").  `aviso`, when given,
// receives the decoding note naming the file, or is cleared.
std::string LeeArchivoTexto(const std::string& FileName, std::string* error = nullptr,
                            std::string* aviso = nullptr);

}  // namespace tz
