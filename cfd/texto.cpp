#include "cfd/texto.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "binding/xml_node.h"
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
    start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return out;
}

}  // namespace

bool EsTextoXML(std::string_view valor) {
  // A UTF-16 code unit takes one to three bytes of UTF-8: decide from the size when it can.
  if (valor.size() < kLongitudTextoXML) return false;
  if (valor.size() >= 3 * kLongitudTextoXML) return true;
  return utf16Length(valor) >= kLongitudTextoXML;
}

std::string DecodificaTexto(std::string_view bytes) {
  const std::string_view bomUtf8 = "\xEF\xBB\xBF";
  std::string text;
  const std::string_view body = bytes.starts_with(bomUtf8) ? bytes.substr(3) : bytes;
  if (isValidUtf8(body)) text.assign(body);
  if (text.empty()) {
    if (bytes.starts_with(bomUtf8)) text = toUtf8(toUtf16(body));
    else if (bytes.starts_with("\xFF\xFE")) text = utf16BytesToUtf8(bytes.substr(2), false);
    else if (bytes.starts_with("\xFE\xFF")) text = utf16BytesToUtf8(bytes.substr(2), true);
    else text = cp1252ToUtf8(bytes);
  }
  return crlfLines(text);
}

std::string LeeArchivoTexto(const std::string& FileName, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = FileName + ": " + why;
    return std::string();
  };
  std::error_code ec;
  const std::filesystem::path path(FileName);
  if (FileName.empty() || !std::filesystem::exists(path, ec)) return fail("file not found");
  if (!std::filesystem::is_regular_file(path, ec)) return fail("not a file");
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return fail("cannot read the file: " + ec.message());
  if (size > xml::kMaxDocumentBytes)
    return fail("the file is " + std::to_string(size / (1024 * 1024)) + " MB, more than the " +
                std::to_string(xml::kMaxDocumentBytes / (1024 * 1024)) + " MB accepted");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return fail("cannot read the file");
  if (error) error->clear();
  return DecodificaTexto(bytes);
}

}  // namespace tz
