#pragma once
// How a template may ask a value to be shown: as money, as a number with thousands
// separators (and a given number of decimals), or as a date with a blank for its "T".
// Values that are not of that kind are shown as they are: a template never loses a text
// for having asked a format of it.
#include <optional>
#include <string>
#include <string_view>

namespace tz {

struct FormatoDeValor {
  enum class Tipo { Dinero, Numero, Fecha };
  Tipo tipo = Tipo::Numero;
  int decimales = -1;  // Numero: -1 keeps the decimals as written
};

// "money", "number", "number:N" (N from 0 to 10) or "date"; nothing for anything else.
std::optional<FormatoDeValor> LeeFormato(std::string_view texto);

// "$ 1,234.50" (money: two decimals, more when the value has more that are not zero);
// "1,234.5" / "1,234.50" (number, number:2); "2023-05-01 10:20:30" (date).  Empty stays
// empty.
std::string AplicaFormato(const FormatoDeValor& formato, std::string_view valor);

}  // namespace tz
