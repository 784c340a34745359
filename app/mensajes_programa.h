#pragma once
// Where the report modules' direct messages to the user go: a message box in the window;
// nowhere on the command line, where the failure they accompany is reported anyway as the
// run's one error line.
#include <functional>
#include <string>

#ifdef TZ_PDFUNIT40
#include "report/mensajes.h"
#endif

namespace tz {

#ifdef TZ_PDFUNIT40
class MensajesDelPrograma final : public MensajesAlUsuario {
#else
class MensajesDelPrograma {
#endif
 public:
  // Receives each error text; empty drops them.
  std::function<void(const std::string&)> Muestra;

#ifdef TZ_PDFUNIT40
  void Error(const std::string& texto) override {
#else
  void Error(const std::string& texto) {
#endif
    if (Muestra) Muestra(texto);
  }
};

}  // namespace tz
