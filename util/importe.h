#pragma once
// Amounts as printed on Mexican invoices: the total in Spanish words and money texts.
// Numbers are read and written with "." as decimal point and "," grouping thousands,
// whatever the machine's locale (see util/number.h).
#include <string>
#include <string_view>

namespace tz {

// The amount in words, framed as on the invoices: "(" + words + "PESOS " + cents as
// two digits + "/100 M.N.)", e.g. 1234.56 -> "(UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS
// 56/100 M.N.)".  Cents are rounded half away from zero on the value's 18-digit decimal
// expansion.  Amounts from 1,000,000,000 on read MIL MILLONES, BILLONES, ... (a thousand
// of a higher group reads MIL, not UN MIL); a negative amount reads "(MENOS ...".  An
// amount too large for any name (10^66 and up) is written with digits instead of words;
// a non-finite value gives an empty text.
std::string ImporteConLetra(double amount);

// Appends to `accumulator` the words of a group of three digit characters ("000" adds
// nothing; "115" adds "CIENTO QUINCE ").  A group that is not three digits adds nothing.
void CentenaConLetra(std::string_view group, std::string& accumulator);

// "$ " + the value with two decimals and thousands separators: 1234.5 -> "$ 1,234.50",
// -1234.5 -> "$ -1,234.50".  Cents as in ImporteConLetra.
std::string FormatoMoneda(double value);

// Money text of an amount as written in the XML: an empty text stays empty (a missing
// attribute prints as nothing); text that is not a number counts as 0 ("12,50" too).
std::string FormatoMonedaTexto(std::string_view amount);

}  // namespace tz
