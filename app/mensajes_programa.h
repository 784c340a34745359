#pragma once
// Where the report modules' direct messages to the user go: a message box in the window;
// nowhere on the command line, where the failure they accompany is reported anyway as the
// run's one error line.
#include <functional>
#include <string>

#if __has_include("report/mensajes.h")
#include "report/mensajes.h"
#define TZ_MENSAJES_AL_USUARIO 1
#endif

namespace tz {

#ifdef TZ_MENSAJES_AL_USUARIO
class MensajesDelPrograma final : public MensajesAlUsuario {
#else
class MensajesDelPrograma {
#endif
 public:
  // Receives each error text; empty drops them.
  std::function<void(const std::string&)> Muestra;

#ifdef TZ_MENSAJES_AL_USUARIO
  void Error(const std::string& texto) override {
#else
  void Error(const std::string& texto) {
#endif
    if (Muestra) Muestra(texto);
  }
};

}  // namespace tz
