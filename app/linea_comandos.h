#pragma once
// The command line: xml= pdf= reporte= logo= destino= copias=.
#include <string>
#include <string_view>
#include <vector>

#include "app/destino.h"

namespace tz {

// Values of the command line as typed; every one is at most 255 UTF-16 code units.
struct TCmdLineParam {
  std::string XMLFName;
  std::string PDFFName;
  std::string RepFName;
  std::string LogoFName;
  std::string TipoDestino;
  std::string Copias;
  std::string Paginas;  // paginas=: the page limit of one conversion; empty keeps the default

  // What was not taken as typed: values cut at the limit ("pdf=" and the length the value
  // had, in UTF-16 code units) and arguments with none of the keys.
  std::vector<std::pair<std::string, std::size_t>> Recortados;
  std::vector<std::string> Ignorados;
  bool HayDestino = false;  // destino= was given, even empty
};

inline constexpr std::size_t kLongitudMaximaDeValor = 255;

// Keys are recognised in any letter case (ASCII), values are kept as typed and cut at
// kLongitudMaximaDeValor UTF-16 code units; a later argument with the same key replaces
// an earlier one, and arguments without a known key are ignored.
TCmdLineParam LeeParametros(const std::vector<std::string>& argumentos);

// The first `unidades` UTF-16 code units of a UTF-8 text, never splitting a character:
// a character whose second half would fall beyond the limit is left out whole.
std::string CortaUtf16(std::string_view texto, std::size_t unidades);

// The number of copies a copias= text (or the copies edit) asks for: a decimal integer,
// optionally signed and surrounded by blanks; anything else counts as 1.  Zero and
// negative counts are returned as they are (they mean no conversion).
int NumeroDeCopias(std::string_view texto);
// Whether the text is such an integer (blanks around it allowed).
bool EsNumeroDeCopias(std::string_view texto);

// Why the command line cannot be used as typed: a path (xml=, pdf=, reporte=, logo=) that
// the 255-character limit would cut, which would make the program read or write another
// file than the one named.  Empty when there is nothing to refuse.
std::string ErrorDeParametros(const TCmdLineParam& p);

// What the command line asks that the program does differently, one warning text each:
// arguments it ignores, a destination word it does not know (the preview is shown), a
// PDF named but not written because the destination is not "file", copies asked for a
// destination that prints none.
std::vector<std::string> AvisosDeParametros(const TCmdLineParam& p);

// The page limit a paginas= text asks for: a decimal integer from 1 up (blanks around it
// allowed); 0 when the text is not one.
int LimiteDePaginas(std::string_view texto);

// What --help prints.
std::string TextoDeAyuda();

}  // namespace tz
