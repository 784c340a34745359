#pragma once
// The transport complement (Carta Porte) on its own template page.
//
// Its many optional fields are not mapped to template parameters one by one: each group of
// fields becomes one RTF text in which the fields present are laid out as cells
// "label: value", three to a line, 33 characters wide, under section titles.  The text is
// printed in a monospaced font, so the padding lines the cells up in columns.
//
// Every field of Carta Porte 2.0, 3.0 and 3.1 that the document carries is printed: the
// road transport, the customs documents and the people involved in the groups templates
// have always had, and the maritime, air and rail sections in parameters of their own.
#include <optional>
#include <string>
#include <string_view>

#include "binding/cartaporte30.h"

namespace tz {

class Catalogo;
class TCodigoDeBarras;
namespace report {
class Engine;
}

// One RTF text being built: the text so far and the column (1, 2 or 3) the next cell
// goes to.  Widths count UTF-16 code units.
class TRejillaRTF {
 public:
  // Opening of every text.  The texts are never closed with "}": the engine prints an
  // unclosed group, and templates made for these texts expect them exactly like this.
  static constexpr std::string_view kBase =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang2058{\\fonttbl{\\f0\\fnil\\fcharset0 "
      "Monospac821 BT;}}\\viewkind4\\uc1\\pard\\f0\\fs18 ";
  static constexpr int kAnchoCelda = 33;
  // Label that makes AgregaCampoRTF write a section title instead of a cell.
  static constexpr std::string_view kTitulo = "TITULO";

  TRejillaRTF() { Reinicia(); }

  // Starts a new text: the base and column 1.
  void Reinicia();

  // Adds one cell "label: value", or the title `valor` when the label is "TITULO".
  // - A title starts on a line of its own (after an empty one when the current line
  //   already holds cells) and leaves the next cell in column 1.
  // - An empty value adds nothing.
  // - A cell as wide as a column or wider takes a line of its own: a cell that filled its
  //   column to the last character would run into the next one ("123456Residencia").
  // - Otherwise the cell is padded to the column width, except in the third column,
  //   which ends the line.
  // RTF's special characters in labels and values (\ { }) are escaped so that document
  // data prints as written and cannot change the layout; widths are those of the
  // printed text.
  void AgregaCampoRTF(std::string_view etiqueta, std::string_view valor);

  // Ends the current line when it holds cells, so that the next cell starts one: each
  // item of a list on a line of its own.
  void NuevaLinea();

  const std::string& Texto() const { return r_; }
  int Columna() const { return c_; }

 private:
  std::string r_;
  int c_ = 1;
};

// Which report module prints the complement: the 4.0 one prints every cell and the
// complement's QR code; the 3.3 one prints a subset of the cells and no QR code.
enum class GeneracionCartaPorte { V40, V33 };

// The template page that shows the complement, and the QR image on it.
inline constexpr std::string_view kPaginaCartaPorte = "Report2.CartaPorte";
inline constexpr std::string_view kImagenQRCartaPorte = "QRCodeCP";

// The texts of the template parameters: the seven groups templates have always had, the
// other means of transport, and the whole complement in one.
struct TTextosCartaPorte {
  std::string Header;
  std::string Ubicaciones;
  std::string Mercancias;
  std::string Mercancia;
  // Only when the road transport (Autotransporte) has a PermSCT; otherwise neither
  // "CveTransporteTitle" nor "CveTransporte" is set and the template keeps its own.
  std::optional<std::string> CveTransporte;
  // The other means of transport, each only when the complement has its section.
  std::optional<std::string> TransporteMaritimo;
  std::optional<std::string> TransporteAereo;
  std::optional<std::string> TransporteFerroviario;
  // The titles of the means of transport printed above, joined by ", "
  // ("AUTOTRANSPORTE, TRANSPORTE MARITIMO"); empty, and then not set, when there is none.
  std::string MediosDeTransporte;
  std::string FiguraTransporte;
  // All of the texts above but MediosDeTransporte in one, laid out as one grid: for a template
  // that lets the whole complement flow over as many sheets as it needs.  Where one text
  // ended in the middle of a line, the next one's title is set off by a blank line, as
  // titles within a text are.
  std::string CartaPorteCompleta;
};

// Builds the texts from the complement (any version the document object reads through the
// 3.0 classes: 2.0, 3.0, 3.1; what a version lacks reads as empty and prints nothing).
// What only one version has is read where it is: 3.1's customs regimes (RegimenesAduaneros)
// and the trailers of each maritime container, 2.0's customs documents (Pedimentos) and
// the maritime NumCertITC.  Catalogue codes are printed with their descriptions from
// `catalogo`.  Reading goes through the binding, which creates the empty elements and
// attributes it is asked for in the complement's own document; sections that may be absent
// are looked for first without creating them.
//
// The 3.3 report leaves out the complement's version and the cells that came after 2.0
// (IdCCP, customs regimes, ISTMO and its poles, the goods' COFEPRIS and matter data, customs
// documentation, reverse logistics, gross vehicle weight); everything else a Carta Porte
// 2.0 can carry it prints.
TTextosCartaPorte TextosCartaPorte(const cartaporte30::TXMLCartaPorte& cartaPorte,
                                   const Catalogo& catalogo, GeneracionCartaPorte generacion);

// Puts the complement on the template, in this order:
//  1. when the template has the page "Report2.CartaPorte": the page list becomes
//     [paginaPrincipal, "Report2.CartaPorte"], replacing any earlier list;
//  2. 4.0 only: when that page has the bitmap "QRCodeCP", the document is stamped
//     (tieneTimbre) and the complement has an IdCCP (2.0 complements have none) and at
//     least one Ubicacion: the complement's QR code (IdCCP, the first Ubicacion's
//     FechaHoraSalidaLlegada, fechaTimbrado) is painted by `codigoDeBarras` and set on
//     that bitmap;
//  3. the parameters "Header", "Ubicaciones", "Mercancias", "Mercancia",
//     ["CveTransporteTitle" = "AUTOTRANSPORTE", "CveTransporte"], ["TransporteMaritimo"],
//     ["TransporteAereo"], ["TransporteFerroviario"], ["MediosDeTransporte"],
//     "FiguraTransporte", "CartaPorteCompleta", whether or not the page exists; those in
//     brackets only when the complement has that section (see TTextosCartaPorte).
// Returns whether the template has the page.  Engine errors (a "Report2.CartaPorte" that is
// not a page, a "QRCodeCP" that is not a bitmap) pass through to the caller.
//
// From a TCFD40 `doc` (after TieneCartaPorte() and TieneTimbre() have loaded the objects):
//   ImprimeCartaPorte(engine, doc.CartaPorte.Datos(), doc.Timbre.Datos().FechaTimbrado(),
//                     tieneTimbre, catalogo, codigoDeBarras, GeneracionCartaPorte::V40,
//                     "Report2.MainPage");
bool ImprimeCartaPorte(report::Engine& engine, const cartaporte30::TXMLCartaPorte& cartaPorte,
                       const std::string& fechaTimbrado, bool tieneTimbre,
                       const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
                       GeneracionCartaPorte generacion, const std::string& paginaPrincipal);

// The text escaped for RTF: "\" -> "\\", "{" -> "\{", "}" -> "\}"; everything else as is.
std::string EscapaRTF(std::string_view texto);

}  // namespace tz
