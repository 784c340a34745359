#include "report/cartaporte.h"

#include "util/texto.h"
#include "util/utf.h"

namespace tz {

namespace {
constexpr std::string_view kAntesTitulo = "\\par\\cf2\\fs25\\b ";
constexpr std::string_view kAntesTituloEnLinea = "\\par\\par\\cf2\\fs25\\b ";
constexpr std::string_view kDespuesTitulo = "\\b0\\cf1\\fs18\\par ";
constexpr std::string_view kFinLinea = "\\par ";
}  // namespace

std::string EscapaRTF(std::string_view texto) {
  std::string out;
  out.reserve(texto.size());
  for (char ch : texto) {
    if (ch == '\\' || ch == '{' || ch == '}') out.push_back('\\');
    out.push_back(ch);
  }
  return out;
}

void TRejillaRTF::Reinicia() {
  r_.assign(kBase);
  c_ = 1;
}

void TRejillaRTF::AgregaCampoRTF(std::string_view etiqueta, std::string_view valor) {
  if (etiqueta == kTitulo) {
    r_.append(c_ == 1 ? kAntesTitulo : kAntesTituloEnLinea);
    r_.append(EscapaRTF(valor));
    r_.append(kDespuesTitulo);
    c_ = 1;
    return;
  }
  if (valor.empty()) return;

  std::string s;
  s.reserve(etiqueta.size() + 2 + valor.size());
  s.append(etiqueta).append(": ").append(valor);

  if (utf16Length(s) > static_cast<std::size_t>(kAnchoCelda)) {
    if (c_ != 1) r_.append(kFinLinea);
    r_.append(EscapaRTF(s));
    r_.append(kFinLinea);
    c_ = 1;
    return;
  }
  r_.append(EscapaRTF(c_ == 3 ? s : RellenaDerecha(s, kAnchoCelda)));
  if (++c_ > 3) {
    r_.append(kFinLinea);
    c_ = 1;
  }
}

}  // namespace tz
