#pragma once
// Any complement as a readable section of the printout, from its own element and attribute
// names: the attributes as labelled fields, nested elements as sub-sections, repeated
// elements as small tables.  It is how the complements the printout has no place of its own
// for (foreign trade, INE, notaries, fuel, hydrocarbons, the ones still to come…) reach the
// page, and how the parts of the others that their own place leaves out are shown.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "binding/xml_node.h"

namespace tz {

// One row of a section, as the template prints it.  A row is one of: a section title
// (Seccion), a sub-section title (Subseccion), up to three labelled fields (Campos), or a
// table row (Celdas; Encabezado for the column titles).
struct FilaDeSeccion {
  std::string Seccion;
  std::string Subseccion;
  std::vector<std::pair<std::string, std::string>> Campos;
  std::vector<std::string> Celdas;
  bool Encabezado = false;
};

// A table has at most this many columns; wider lists print item by item.
inline constexpr std::size_t kColumnasDeTabla = 8;
// The longest value a table cell takes, in tables of up to four columns and in wider ones;
// a list with longer values prints item by item.
inline constexpr std::size_t kCeldaAncha = 40;
inline constexpr std::size_t kCeldaAngosta = 14;
// A field whose label and value are longer than this takes a row of its own.
inline constexpr std::size_t kCampoLargo = 48;

// What the printout shows of a complement elsewhere, relative to its root, by local names:
// "@attr" (an attribute of the root), "Hijo@attr", "Hijo/Nieto@attr", or "Hijo" (the whole
// element and everything in it).  "*" is the whole complement.
using Omisiones = std::vector<std::string_view>;

// The section of `raiz` titled `titulo`, leaving out what `omitir` names.  Empty when
// nothing is left to show.  The walk is iterative: any depth prints.
std::vector<FilaDeSeccion> SeccionGenerica(const xml::TXMLNode& raiz, const std::string& titulo,
                                           const Omisiones& omitir = {});

// The same content as plain text lines ("Etiqueta: valor" joined by blanks, one line per
// element, a heading line per nested element), for texts printed inside a row, such as a
// concept's complement under its description.  Starts with a line break.
std::string TextoGenerico(const xml::TXMLNode& raiz, const std::string& titulo);

// "NumRegIdTrib" -> "Num Reg Id Trib", "RFCImpo" -> "RFC Impo", "noIdentificacion" ->
// "No Identificacion": an element or attribute name as a label.
std::string Etiqueta(std::string_view nombre);

// The title of a complement's section: its known name ("COMPLEMENTO DE COMERCIO EXTERIOR")
// or its element's name as a label in upper case, followed by its version.
std::string TituloDeComplemento(const xml::TXMLNode& raiz);

// What the fixed printout already shows of the complement whose root is `raiz`; "*" when it
// shows all of it, nothing for a complement it has no place for.  `propios` are the
// qualified names the module prints in places of its own (as it detects them): a complement
// of another name (a payroll 1.1, a 2.0 Carta Porte the module does not read) is shown here
// whole.
Omisiones ImpresoAparte(const xml::TXMLNode& raiz, std::span<const std::string_view> propios);

}  // namespace tz
