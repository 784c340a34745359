#include "util/formato.h"

#include "util/number.h"

namespace tz {
namespace {

bool Digito(char c) { return c >= '0' && c <= '9'; }

// Decimals as written: the digits after the point, before any exponent.
int DecimalesEscritos(std::string_view v) {
  const std::size_t punto = v.find('.');
  if (punto == std::string_view::npos) return 0;
  int n = 0;
  for (std::size_t i = punto + 1; i < v.size() && Digito(v[i]); ++i) ++n;
  return n;
}

}  // namespace

std::optional<FormatoDeValor> LeeFormato(std::string_view t) {
  if (t == "money") return FormatoDeValor{FormatoDeValor::Tipo::Dinero, 2};
  if (t == "date") return FormatoDeValor{FormatoDeValor::Tipo::Fecha, -1};
  if (t == "number") return FormatoDeValor{FormatoDeValor::Tipo::Numero, -1};
  if (t.size() > 7 && t.substr(0, 7) == "number:") {
    const std::string_view n = t.substr(7);
    if (n.size() == 1 && Digito(n[0])) return FormatoDeValor{FormatoDeValor::Tipo::Numero, n[0] - '0'};
    if (n == "10") return FormatoDeValor{FormatoDeValor::Tipo::Numero, 10};
  }
  return std::nullopt;
}

std::string AplicaFormato(const FormatoDeValor& f, std::string_view valor) {
  if (f.tipo == FormatoDeValor::Tipo::Fecha) {
    // 2023-05-01T10:20:30, with or without seconds' fraction or zone.
    if (valor.size() >= 16 && Digito(valor[0]) && Digito(valor[3]) && valor[4] == '-' && valor[7] == '-' &&
        (valor[10] == 'T' || valor[10] == 't') && Digito(valor[11])) {
      std::string r(valor);
      r[10] = ' ';
      return r;
    }
    return std::string(valor);
  }
  const std::optional<Decimal> d = parseDecimal(valor);
  if (!d) return std::string(valor);
  if (f.tipo == FormatoDeValor::Tipo::Dinero) {
    // Two decimals, or as many as the value needs: a unit price of 0.123456 must not print
    // as 0.12.  Written decimals are exact, so only zeros are trimmed.
    const int escritos = DecimalesEscritos(valor);
    if (escritos <= 2) return "$ " + formatDecimal(*d, 2, true);
    std::string r = formatDecimal(*d, escritos, true);
    const std::size_t punto = r.find('.');
    while (r.size() > punto + 3 && r.back() == '0') r.pop_back();
    return "$ " + r;
  }
  return formatDecimal(*d, f.decimales >= 0 ? f.decimales : DecimalesEscritos(valor), true);
}

}  // namespace tz
