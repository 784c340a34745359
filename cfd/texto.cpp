/*
 * Decides whether a value is a path or XML text, and turns a file's bytes into UTF-8 text with CR
 * LF line ends, passing the decoder's note on to the caller.
 */
#include "cfd/texto.h"

#include "binding/xml_node.h"
#include "util/archivo.h"
#include "util/utf.h"

namespace tz {
namespace {

std::string crlfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 2);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      out.append(text.substr(start)).append("\r\n");
      break;
    }
    out.append(text.substr(start, end - start)).append("\r\n");
    // A CR LF pair counts as one line end, and a lone CR or LF as one each. For example,
    // "a\r\nb\nc" gives "a\r\nb\r\nc\r\n", and empty text gives empty output.
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

}  // namespace

bool EsTextoXML(std::string_view valor) {
  // A UTF-16 code unit takes one to three bytes of UTF-8: decide from the size when it can.
  if (valor.size() < kLongitudTextoXML) return false;
  // Only sizes from 256 to 767 bytes need the actual count.
  if (valor.size() >= 3 * kLongitudTextoXML) return true;
  return utf16Length(valor) >= kLongitudTextoXML;
}

std::string DecodificaTexto(std::string_view bytes, std::string* aviso) {
  const DecodedText decoded = decodeText(bytes);
  if (aviso) *aviso = decodingNote(decoded);
  return crlfLines(decoded.text);
}

std::string LeeArchivoTexto(const std::string& FileName, std::string* error, std::string* aviso) {
  if (aviso) aviso->clear();
  std::string bytes, why;
  if (!LeeArchivoRegular(FileName, xml::kMaxDocumentBytes, bytes, why)) {
    if (error) *error = FileName + ": " + why;
    return {};
  }
  // The error is cleared only after a successful read, so a caller can test it for emptiness.
  if (error) error->clear();
  std::string nota;
  std::string text = DecodificaTexto(bytes, &nota);
  if (aviso && !nota.empty()) *aviso = FileName + ": " + nota;
  return text;
}

}  // namespace tz
