#pragma once
// The transport complement (Carta Porte) on its own template page.
//
// Its many optional fields are not mapped to template parameters one by one: each group of
// fields becomes one RTF text in which the fields present are laid out as cells
// "label: value", three to a line, 33 characters wide, under section titles.  The text is
// printed in a monospaced font, so the padding lines the cells up in columns.
#include <string>
#include <string_view>

namespace tz {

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
  // - A cell wider than one column takes a line of its own.
  // - Otherwise the cell is padded to the column width, except in the third column,
  //   which ends the line.
  // RTF's special characters in labels and values (\ { }) are escaped so that document
  // data prints as written and cannot change the layout; widths are those of the
  // printed text.
  void AgregaCampoRTF(std::string_view etiqueta, std::string_view valor);

  const std::string& Texto() const { return r_; }
  int Columna() const { return c_; }

 private:
  std::string r_;
  int c_ = 1;
};

// The text escaped for RTF: "\" -> "\\", "{" -> "\{", "}" -> "\}"; everything else as is.
std::string EscapaRTF(std::string_view texto);

}  // namespace tz
