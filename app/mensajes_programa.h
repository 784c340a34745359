#pragma once
// Where the report modules' direct messages to the user go: errors to a message box in the
// window and nowhere on the command line, where the failure they accompany is reported
// anyway as the run's one error line; warnings to standard error unless redirected.
#include <functional>
#include <iostream>
#include <string>

#include "report/mensajes.h"

namespace tz {

class MensajesDelPrograma final : public MensajesAlUsuario {
 public:
  // Receives each error text; empty drops them.
  std::function<void(const std::string&)> Muestra;

  // Receives each warning text; empty writes its line to standard error.
  std::function<void(const std::string&)> MuestraAviso;

  void Error(const std::string& texto) override {
    if (Muestra) Muestra(texto);
  }
  void Aviso(const std::string& texto) override {
    if (MuestraAviso) {
      MuestraAviso(texto);
    } else {
      std::cerr << LineaDeAviso(texto) << std::endl;
    }
  }
};

}  // namespace tz
