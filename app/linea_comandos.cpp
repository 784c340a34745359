/*
 * Reads the single-document command line into TCmdLineParam and judges it. LeeParametros matches
 * each argument against a table of keys and cuts each value with CortaUtf16, which walks the UTF-8
 * through Secuencia to count UTF-16 code units. ErrorDeParametros and AvisosDeParametros then read
 * the recorded cuts, the ignored arguments and the destination word, either to refuse the line or
 * to warn about it. LeeEntero is the one integer reader behind NumeroDeCopias, EsNumeroDeCopias
 * and LimiteDePaginas.
 */
#include "app/linea_comandos.h"

#include <charconv>
#include <optional>

#include "util/utf.h"

namespace tz {
namespace {

// True when the first clave.size() bytes of argumento equal clave after lowering ASCII capitals,
// so clave must be written in lower case. "XML=a.xml" matches "xml=", while "xm" is shorter than
// the key and does not; bytes outside ASCII are compared unchanged.
bool EmpiezaSinMayusculas(std::string_view argumento, std::string_view clave) {
  if (argumento.size() < clave.size()) return false;
  for (std::size_t i = 0; i < clave.size(); ++i) {
    char c = argumento[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != clave[i]) return false;
  }
  return true;
}

// Length in bytes of the UTF-8 sequence starting at `s[i]` and the UTF-16 code units it
// stands for.  A byte that does not start a well-formed sequence is taken alone, as one
// unit, so that arguments in another encoding are still passed on byte for byte.
std::pair<std::size_t, std::size_t> Secuencia(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t largo = 0;
  // Only 0xC2–0xDF, 0xE0–0xEF and 0xF0–0xF4 lead a multi-byte sequence. Continuation bytes and any
  // other lead fall to the one-byte case, as does a sequence cut short by the end of the text.
  if (b < 0x80) return {1, 1};
  if (b >= 0xC2 && b <= 0xDF) largo = 2;
  else if (b >= 0xE0 && b <= 0xEF) largo = 3;
  else if (b >= 0xF0 && b <= 0xF4) largo = 4;
  else return {1, 1};
  if (i + largo > s.size()) return {1, 1};
  for (std::size_t k = 1; k < largo; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return {1, 1};
  // These second-byte bounds refuse overlong forms, UTF-16 surrogates and values past U+10FFFF.
  // For example, C3 A9 gives {2, 1}, and a four-byte sequence gives {4, 2}, a surrogate pair.
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) ||
      (b == 0xF4 && b1 >= 0x90))
    return {1, 1};
  return {largo, largo == 4 ? 2 : 1};
}

}  // namespace

std::string CortaUtf16(std::string_view texto, std::size_t unidades) {
  // Stops before the first sequence that would pass the limit. With 255 units, 254 ASCII bytes
  // followed by a four-byte character reach usadas 254 and u 2; since 256 > 255, only the 254
  // bytes are returned.
  std::size_t i = 0, usadas = 0;
  while (i < texto.size()) {
    const auto [bytes, u] = Secuencia(texto, i);
    if (usadas + u > unidades) break;
    usadas += u;
    i += bytes;
  }
  return std::string(texto.substr(0, i));
}

TCmdLineParam LeeParametros(const std::vector<std::string>& argumentos) {
  // Each argument takes the first key of the table it starts with; the member pointer lets one
  // loop fill whichever field that key names.
  TCmdLineParam p;
  struct Clave {
    std::string_view nombre;
    std::string TCmdLineParam::*campo;
  };
  static constexpr Clave kClaves[] = {
      {"xml=", &TCmdLineParam::XMLFName},     {"pdf=", &TCmdLineParam::PDFFName},
      {"reporte=", &TCmdLineParam::RepFName}, {"logo=", &TCmdLineParam::LogoFName},
      {"destino=", &TCmdLineParam::TipoDestino}, {"copias=", &TCmdLineParam::Copias},
      {"paginas=", &TCmdLineParam::Paginas},
  };
  for (const std::string& a : argumentos) {
    bool conocido = false;
    for (const Clave& c : kClaves) {
      if (EmpiezaSinMayusculas(a, c.nombre)) {
        const std::string_view valor = std::string_view(a).substr(c.nombre.size());
        p.*c.campo = CortaUtf16(valor, kLongitudMaximaDeValor);
        // Only the last value given for a key counts, so a cut recorded for an earlier value is
        // dropped. The recorded length is the whole value's in UTF-16 units, for example 300 for a
        // path kept as 255.
        std::erase_if(p.Recortados, [&](const auto& r) { return r.first == c.nombre; });
        if (p.*c.campo != valor) p.Recortados.emplace_back(c.nombre, utf16Length(valor));
        // Set even for an empty value, so AvisosDeParametros can tell "destino=" apart from no
        // destino= at all.
        if (c.campo == &TCmdLineParam::TipoDestino) p.HayDestino = true;
        conocido = true;
        break;
      }
    }
    if (!conocido) p.Ignorados.push_back(a);
  }
  return p;
}

std::string ErrorDeParametros(const TCmdLineParam& p) {
  // Reports the first recorded cut other than destino= and copias=; the order is that of the keys'
  // last appearances on the line.
  for (const auto& [clave, unidades] : p.Recortados) {
    if (clave == "destino=" || clave == "copias=") continue;
    return clave + ": the path is " + std::to_string(unidades) + " characters long; at most " +
           std::to_string(kLongitudMaximaDeValor) + " are accepted (a shorter path, or a link to the file, will do)";
  }
  return {};
}

std::vector<std::string> AvisosDeParametros(const TCmdLineParam& p) {
  std::vector<std::string> avisos;
  for (const std::string& a : p.Ignorados)
    avisos.push_back("argument \"" + a + "\" ignored: it has none of the keys xml=, pdf=, reporte=, logo=, destino=, copias=");
  // An unknown word is one DestinoDePalabra turned into the preview although it is not
  // PalabraDeDestino's word for the preview. An empty word with a PDF named gets a warning of its
  // own, worded by HayDestino.
  const TDestino destino = DestinoDePalabra(p.TipoDestino);
  const std::string sinPdf = p.PDFFName.empty() ? std::string() : "; pdf=\"" + p.PDFFName + "\" is not written";
  if (!p.TipoDestino.empty() && destino == TDestino::rdPreview && p.TipoDestino != PalabraDeDestino(destino))
    avisos.push_back("destino=\"" + p.TipoDestino + "\" is not file, preview or printer (written in lower case); showing the preview" + sinPdf);
  else if (p.TipoDestino.empty() && !p.PDFFName.empty())
    avisos.push_back(std::string(p.HayDestino ? "destino= is empty" : "no destino= given") +
                     ": showing the preview" + sinPdf + " (destino=file writes it)");
  // Off the printer, copias= is silent only when it is an integer equal to 1: " 1 " with
  // destino=file passes, while "2" or "x" warns.
  if (destino != TDestino::rdPrinter && !p.Copias.empty() && !(EsNumeroDeCopias(p.Copias) && NumeroDeCopias(p.Copias) == 1))
    avisos.push_back("copias=\"" + p.Copias + "\" ignored: copies are printed only with destino=printer");
  return avisos;
}

namespace {

// Strips spaces and tabs at both ends and takes one leading '+', which from_chars refuses; "+-3"
// and "++3" are refused after it. A minus is left to from_chars. " +7 " gives 7, while "7x", ""
// and values beyond int give nullopt.
std::optional<int> LeeEntero(std::string_view texto) {
  auto blanco = [](char c) { return c == ' ' || c == '\t'; };
  while (!texto.empty() && blanco(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && blanco(texto.back())) texto.remove_suffix(1);
  if (!texto.empty() && texto.front() == '+') {
    texto.remove_prefix(1);
    if (texto.empty() || texto.front() == '-' || texto.front() == '+') return std::nullopt;
  }
  int n = 0;
  const char* fin = texto.data() + texto.size();
  const auto [p, ec] = std::from_chars(texto.data(), fin, n);
  if (ec != std::errc() || p != fin) return std::nullopt;
  return n;
}

}  // namespace

// Any text LeeEntero refuses counts as 1, while "0" and "-2" come back unchanged.
int NumeroDeCopias(std::string_view texto) { return LeeEntero(texto).value_or(1); }

bool EsNumeroDeCopias(std::string_view texto) { return LeeEntero(texto).has_value(); }

// "20" gives 20, while "0", "-5" and "abc" all give 0.
int LimiteDePaginas(std::string_view texto) {
  const std::optional<int> n = LeeEntero(texto);
  return n && *n > 0 ? *n : 0;
}

std::string TextoDeAyuda() {
  return
      "Usage: tezmora [xml=DOCUMENT] [pdf=FILE] [reporte=TEMPLATE] [logo=IMAGE]\n"
      "               [destino=file|preview|printer] [copias=N] [paginas=N]\n"
      "       tezmora --check-template TEMPLATE [xml=DOCUMENT]\n"
      "       tezmora batch [options] INPUT...   (tezmora batch --help)\n"
      "       tezmora --help | --version\n"
      "\n"
      "Prints a CFD/CFDI (versions 2.0 to 4.0) through a report template to a PDF file,\n"
      "the on-screen preview or a printer.  Without arguments the window opens.\n"
      "\n"
      "  xml=DOCUMENT      the CFD/CFDI XML file\n"
      "  pdf=FILE          the PDF to write (destino=file), or the printer's name\n"
      "                    (destino=printer; empty or unknown: the default printer)\n"
      "  reporte=TEMPLATE  the report template; without it the shipped templates in\n"
      "                    the program folder are used: factura.xml, nomina.xml for\n"
      "                    payroll and pagos.xml for payment receipts\n"
      "  logo=IMAGE        the logo printed on the form\n"
      "  destino=WORD      file, preview or printer, in lower case; anything else\n"
      "                    is the preview\n"
      "  copias=N          copies to print (destino=printer only); not a number: 1\n"
      "  paginas=N         the most pages one conversion may print (default 10000);\n"
      "                    a document that needs more fails instead\n"
      "\n"
      "Keys may be written in any letter case; values are used as typed.  A path\n"
      "longer than 255 characters is refused.  CondicionesDeVenta.txt beside the\n"
      "templates, when present, gives the sales conditions printed on the form.\n"
      "\n"
      "A written PDF is named on standard output.  Where the program does something\n"
      "else than asked but still produces the output (an ignored argument, a printer\n"
      "not found, a template name nothing provides), it says so in a line beginning\n"
      "\"tezmora: warning:\" on standard error.\n"
      "\n"
      "batch converts many documents (files, folders, a list) to PDFs in one process,\n"
      "several at a time; tezmora batch --help tells its options.\n"
      "\n"
      "--check-template lists what a template uses that the program never provides,\n"
      "what does not fit its box or covers a neighbour, and what the program provides\n"
      "that the template never shows; with xml= it lays out that document's values.\n"
      "\n"
      "Exit status: 0 when the output was produced, 1 when a conversion failed (the\n"
      "reason is printed on standard error) or the template check found an error,\n"
      "2 when there was nothing to do.\n";
}

}  // namespace tz
