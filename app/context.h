#pragma once
// The application context: the single instances one process uses (catalogue, QR generator,
// report engines, report modules) and the program folder their side files come from.  Created once by
// main() and handed down; nothing here is global.
#include <filesystem>
#include <memory>
#include <string>

#include "addenda/generica.h"
#include "app/ejecucion.h"
#include "app/mensajes_programa.h"
#include "engine/qt_engine.h"
#include "app/modulos.h"
#include "qr/codigo_de_barras.h"
#include "util/catalogo.h"

namespace tz {

// Side files of the program folder.
inline constexpr const char* kCondicionesDeVenta = "CondicionesDeVenta.txt";
// Templates shipped next to the program, used when no template is given.
inline constexpr const char* kPlantillaGeneral = "factura.xml";
inline constexpr const char* kPlantillaNomina = "nomina.xml";
inline constexpr const char* kPlantillaPagos = "pagos.xml";

// Where the side files are: the program's own folder when they are there (a build, or a
// program copied together with them), otherwise the data folder of an installation
// (<prefix>/share/tezmora beside <prefix>/bin).
std::filesystem::path CarpetaDeArchivos(const std::filesystem::path& carpetaPrograma);

class ContextoAplicacion {
 public:
  // `modulos` replaces the program's report modules (tests); null keeps them.
  explicit ContextoAplicacion(std::filesystem::path carpetaPrograma,
                              std::unique_ptr<ModulosDeReporte> modulos = nullptr);
  ~ContextoAplicacion();
  ContextoAplicacion(const ContextoAplicacion&) = delete;
  ContextoAplicacion& operator=(const ContextoAplicacion&) = delete;

  // The folder of the running program, where its side files and templates are.
  const std::filesystem::path& CarpetaPrograma() const { return carpeta_; }

  Catalogo& catalogo() { return catalogo_; }
  TCodigoDeBarras& codigoDeBarras() { return codigoDeBarras_; }
  TAddendaGenerica& addendaGenerica() { return addendaGenerica_; }
  // What the report modules tell the user directly; silent until main() says where to.
  MensajesDelPrograma& mensajes() { return mensajes_; }
  ModulosDeReporte& modulos() { return *modulos_; }

  // One report engine per report module: a module registers its row sources with its
  // engine once, and templates resolve data views by the first registered name.
  engine::QtEngine& motorCFD() { return motorCFD_; }
  engine::QtEngine& motorCFD33() { return motorCFD33_; }
  engine::QtEngine& motorCFD40() { return motorCFD40_; }

  // Makes a preview that cannot be shown (no display, and the preview not deliberately
  // switched off with TEZMORA_NO_PREVIEW) a failure of the conversion rather than a note.
  void PreviewSinPantallaEsError();

  // The sales conditions, read afresh: CondicionesDeVenta.txt of the program folder,
  // empty when the file is missing or unreadable (the latter with a warning).  How it had
  // to be decoded, when worth a word, is a warning too.
  std::string CondicionesDeVenta();

 private:
  std::filesystem::path carpeta_;
  Catalogo catalogo_;
  TCodigoDeBarras codigoDeBarras_;
  TAddendaGenerica addendaGenerica_;
  MensajesDelPrograma mensajes_;
  engine::QtEngine motorCFD_, motorCFD33_, motorCFD40_;
  // Last: the modules hold references to everything above.
  std::unique_ptr<ModulosDeReporte> modulos_;
};

// The conversion of the program: the request's document through ConvierteCFD with the
// context's modules, the sales conditions read for each conversion and, when the request
// names no template, the shipped ones (general, payroll, payments).
class ConvertidorCFD : public Convertidor {
 public:
  explicit ConvertidorCFD(ContextoAplicacion& contexto) : contexto_(contexto) {}
  ResultadoConversion Convierte(const PeticionDeConversion& peticion) override;

 private:
  ResultadoConversion ConvierteYa(const PeticionDeConversion& peticion);
  ContextoAplicacion& contexto_;
};

}  // namespace tz
