#include "util/importe.h"

#include <array>
#include <cmath>

#include "util/number.h"

namespace tz {
namespace {

// Indexed by the digit; entry 0 is never used.
constexpr std::array<const char*, 10> kUnidades = {
    "", "UN ", "DOS ", "TRES ", "CUATRO ", "CINCO ", "SEIS ", "SIETE ", "OCHO ", "NUEVE "};
constexpr std::array<const char*, 10> kDecenas = {
    "", "DIEZ ", "VEINTE ", "TREINTA ", "CUARENTA ", "CINCUENTA ", "SESENTA ", "SETENTA ",
    "OCHENTA ", "NOVENTA "};
constexpr std::array<const char*, 10> kCentenas = {
    "", "CIEN ", "DOSCIENTOS ", "TRESCIENTOS ", "CUATROCIENTOS ", "QUINIENTOS ", "SEISCIENTOS ",
    "SETECIENTOS ", "OCHOCIENTOS ", "NOVECIENTOS "};
constexpr std::array<const char*, 10> kOnceADiecinueve = {
    "", "ONCE ", "DOCE ", "TRECE ", "CATORCE ", "QUINCE ", "DIECISEIS ", "DIECISIETE ",
    "DIECIOCHO ", "DIECINUEVE "};

// Names of the groups of six digits (long scale): 10^6, 10^12, ... 10^60.
struct Escala {
  const char* singular;
  const char* plural;
};
constexpr std::array<Escala, 10> kEscalas = {{
    {"MILLON ", "MILLONES "},
    {"BILLON ", "BILLONES "},
    {"TRILLON ", "TRILLONES "},
    {"CUATRILLON ", "CUATRILLONES "},
    {"QUINTILLON ", "QUINTILLONES "},
    {"SEXTILLON ", "SEXTILLONES "},
    {"SEPTILLON ", "SEPTILLONES "},
    {"OCTILLON ", "OCTILLONES "},
    {"NONILLON ", "NONILLONES "},
    {"DECILLON ", "DECILLONES "},
}};

constexpr const char* kCeroPesos = "(CERO PESOS 00/100 M.N.)";

// Words of one group of six digits above the units group ("000000" gives nothing).  A
// thousand here reads MIL, as in MIL MILLONES.
std::string palabrasDeGrupoAlto(std::string_view six) {
  std::string out;
  const auto miles = six.substr(0, 3);
  if (miles == "001") {
    out += "MIL ";
  } else if (miles != "000") {
    CentenaConLetra(miles, out);
    out += "MIL ";
  }
  CentenaConLetra(six.substr(3, 3), out);
  return out;
}

}  // namespace

void CentenaConLetra(std::string_view group, std::string& accumulator) {
  if (group.size() != 3) return;
  for (const char c : group)
    if (c < '0' || c > '9') return;
  const int h = group[0] - '0';
  const int t = group[1] - '0';
  const int u = group[2] - '0';
  if (h == 1 && (t != 0 || u != 0))
    accumulator += "CIENTO ";
  else if (h != 0)
    accumulator += kCentenas[h];
  if (t == 2 && u != 0) {
    accumulator += "VEINTI";
  } else if (t == 1 && u != 0) {
    accumulator += kOnceADiecinueve[u];
  } else {
    if (t != 0) accumulator += kDecenas[t];
    if (t >= 3 && u != 0) accumulator += "Y ";
  }
  if (t != 1 && u != 0) accumulator += kUnidades[u];
}

std::string ImporteConLetra(double amount) {
  if (!std::isfinite(amount)) return {};
  if (amount == 0.0) return kCeroPesos;
  std::string fixed = formatFixed(amount, 2);
  std::string out = "(";
  if (fixed.front() == '-') {
    out += "MENOS ";
    fixed.erase(0, 1);
  }
  const std::string cents = fixed.substr(fixed.size() - 2);
  std::string integer = fixed.substr(0, fixed.size() - 3);

  std::string words;
  if (integer.size() <= 9) {
    // The nine-digit layout of the invoices: millions, thousands and units groups.
    integer.insert(0, 9 - integer.size(), '0');
    const std::string_view digits(integer);
    if (digits.substr(0, 3) != "000") {
      CentenaConLetra(digits.substr(0, 3), words);
      words += words == "UN " ? "MILLON " : "MILLONES ";
    }
    if (digits.substr(3, 3) != "000") {
      CentenaConLetra(digits.substr(3, 3), words);
      words += "MIL ";
    }
    CentenaConLetra(digits.substr(6, 3), words);
  } else if (integer.size() <= 6 * (kEscalas.size() + 1)) {
    // Beyond the layout: groups of six digits, each named by its scale; the lowest
    // group reads exactly as in the layout above (so 1,000 still reads UN MIL).
    const std::size_t groups = (integer.size() + 5) / 6;
    integer.insert(0, groups * 6 - integer.size(), '0');
    for (std::size_t g = 0; g + 1 < groups; ++g) {
      const auto six = std::string_view(integer).substr(g * 6, 6);
      const std::string part = palabrasDeGrupoAlto(six);
      if (part.empty()) continue;
      const auto& escala = kEscalas[groups - 2 - g];
      words += part;
      words += six == "000001" ? escala.singular : escala.plural;
    }
    const auto low = std::string_view(integer).substr(integer.size() - 6);
    if (low.substr(0, 3) != "000") {
      CentenaConLetra(low.substr(0, 3), words);
      words += "MIL ";
    }
    CentenaConLetra(low.substr(3, 3), words);
  } else {
    // No Spanish name this large: the digits still say the amount correctly.
    words = integer + " ";
  }
  if (words.empty()) words = "CERO ";
  out += words;
  out += "PESOS ";
  out += cents;
  out += "/100 M.N.)";
  return out;
}

std::string FormatoMoneda(double value) {
  std::string out("$ ");
  out += formatFixed(value, 2, true);
  return out;
}

std::string FormatoMonedaTexto(std::string_view amount) {
  if (amount.empty()) return {};
  return FormatoMoneda(parseNumberOr(amount, 0.0));
}

}  // namespace tz
