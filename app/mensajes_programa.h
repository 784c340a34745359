#pragma once
// Where the report modules' direct messages to the user go: a message box in the window;
// nowhere on the command line, where the failure they accompany is reported anyway as the
// run's one error line.
#include <functional>
#include <string>

#include "report/mensajes.h"

namespace tz {

class MensajesDelPrograma final : public MensajesAlUsuario {
 public:
  // Receives each error text; empty drops them.
  std::function<void(const std::string&)> Muestra;

  void Error(const std::string& texto) override {
    if (Muestra) Muestra(texto);
  }
};

}  // namespace tz
