#pragma once
// How a report module tells the user something it cannot leave to an error result: the
// window shows a modal box, an unattended run writes to standard error.
#include <iosfwd>
#include <stdexcept>
#include <string>

namespace tz {

class MensajesAlUsuario {
 public:
  virtual ~MensajesAlUsuario() = default;
  // An error with the error symbol and a single Abort button; returns once it is closed.
  // Texts use CR LF for line breaks.
  virtual void Error(const std::string& texto) = 0;
  // The output is still produced, but not quite as asked (a logo file that is missing, a
  // template without the page the images go on): one line, never a dialog.  `texto` names
  // the thing and says what was done instead; the sink adds the "tezmora: warning: " mark.
  virtual void Aviso(const std::string& texto) = 0;
};

// The text of the missing-template message.
std::string MensajePlantillaNoEncontrada(const std::string& plantilla);

// The template file is missing: the user has been told (MensajesAlUsuario::Error) and
// nothing was printed.  what() is the text the user saw.
class PlantillaNoEncontrada : public std::runtime_error {
 public:
  explicit PlantillaNoEncontrada(const std::string& plantilla)
      : std::runtime_error(MensajePlantillaNoEncontrada(plantilla)), plantilla_(plantilla) {}
  const std::string& Plantilla() const { return plantilla_; }

 private:
  std::string plantilla_;
};

// The line a warning is shown as, wherever it goes.
std::string LineaDeAviso(const std::string& texto);

// For unattended runs: the text on one stream (standard error by default), line breaks
// as the stream's own.
class MensajesEnConsola final : public MensajesAlUsuario {
 public:
  MensajesEnConsola();
  explicit MensajesEnConsola(std::ostream& salida) : salida_(&salida) {}
  void Error(const std::string& texto) override;
  void Aviso(const std::string& texto) override;

 private:
  std::ostream* salida_;
};

}  // namespace tz
