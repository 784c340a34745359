#pragma once
// The application context and the conversion contexts: the single instances one process
// uses (catalogue, QR generator, report engines, report modules) and the program folder
// their side files come from.
#include <filesystem>
#include <memory>
#include <string>

#include "addenda/generica.h"
#include "app/ejecucion.h"
#include "app/mensajes_programa.h"
#include "engine/qt_engine.h"
#include "engine/shared_resources.h"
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

class ContextoAplicacion;

// What one conversion at a time uses and changes: the report engines (one per report
// module: a module registers its row sources with its engine once, and templates resolve
// data views by the first registered name), the report modules, the QR generator, the
// generic addenda holder and where their messages go.  The window and the command line use
// the application context's own; a batch gives each of its workers one, made and used on
// the worker's thread.  What never changes once read (the catalogue, parsed templates,
// pictures, font files) is the application context's, shared by them all.
class ContextoDeConversion {
 public:
  // `modulos` replaces the program's report modules (tests); null keeps them.
  explicit ContextoDeConversion(ContextoAplicacion& aplicacion, std::unique_ptr<ModulosDeReporte> modulos = nullptr);
  ~ContextoDeConversion();
  ContextoDeConversion(const ContextoDeConversion&) = delete;
  ContextoDeConversion& operator=(const ContextoDeConversion&) = delete;

  ContextoAplicacion& aplicacion() { return aplicacion_; }
  const Catalogo& catalogo() const;
  TCodigoDeBarras& codigoDeBarras() { return codigoDeBarras_; }
  TAddendaGenerica& addendaGenerica() { return addendaGenerica_; }
  // What the report modules and engines tell the user; standard error until told where.
  MensajesDelPrograma& mensajes() { return mensajes_; }
  ModulosDeReporte& modulos() { return *modulos_; }

  engine::QtEngine& motorCFD() { return motorCFD_; }
  engine::QtEngine& motorCFD33() { return motorCFD33_; }
  engine::QtEngine& motorCFD40() { return motorCFD40_; }

  // Pages the engines have written to PDF files and printers so far.
  std::size_t PaginasImpresas() const;

  // Makes a preview that cannot be shown (no display, and the preview not deliberately
  // switched off with TEZMORA_NO_PREVIEW) a failure of the conversion rather than a note.
  void PreviewSinPantallaEsError();

 private:
  ContextoAplicacion& aplicacion_;
  TCodigoDeBarras codigoDeBarras_;
  TAddendaGenerica addendaGenerica_;
  MensajesDelPrograma mensajes_;
  engine::QtEngine motorCFD_, motorCFD33_, motorCFD40_;
  // Last: the modules hold references to everything above.
  std::unique_ptr<ModulosDeReporte> modulos_;
};

// The application context: what one process has once (the program folder, the catalogue,
// the engines' shared resources) and the conversion context of the window and the command
// line.  Created once by main() and handed down; nothing here is global.
class ContextoAplicacion {
 public:
  // `modulos` replaces the program's report modules of its conversion context (tests);
  // null keeps them.
  explicit ContextoAplicacion(std::filesystem::path carpetaPrograma,
                              std::unique_ptr<ModulosDeReporte> modulos = nullptr);
  ~ContextoAplicacion();
  ContextoAplicacion(const ContextoAplicacion&) = delete;
  ContextoAplicacion& operator=(const ContextoAplicacion&) = delete;

  // The folder of the running program, where its side files and templates are.
  const std::filesystem::path& CarpetaPrograma() const { return carpeta_; }

  const Catalogo& catalogo() const { return catalogo_; }
  // Parsed templates, decoded pictures and font files, for every engine of the process.
  const std::shared_ptr<engine::SharedResources>& recursos() const { return recursos_; }

  // The conversion context of the window and the command line, and its parts.
  ContextoDeConversion& conversion() { return *conversion_; }
  TCodigoDeBarras& codigoDeBarras() { return conversion_->codigoDeBarras(); }
  TAddendaGenerica& addendaGenerica() { return conversion_->addendaGenerica(); }
  MensajesDelPrograma& mensajes() { return conversion_->mensajes(); }
  ModulosDeReporte& modulos() { return conversion_->modulos(); }
  engine::QtEngine& motorCFD() { return conversion_->motorCFD(); }
  engine::QtEngine& motorCFD33() { return conversion_->motorCFD33(); }
  engine::QtEngine& motorCFD40() { return conversion_->motorCFD40(); }
  void PreviewSinPantallaEsError() { conversion_->PreviewSinPantallaEsError(); }

  // The sales conditions, read afresh: CondicionesDeVenta.txt of the program folder,
  // empty when the file is missing; one that cannot be read is also empty, and `aviso`
  // receives why.  How it had to be decoded, when worth a word, goes to `aviso` too.
  std::string CondicionesDeVenta(MensajesAlUsuario& aviso) const;
  // The same, warnings to the conversion context's messages.
  std::string CondicionesDeVenta() { return CondicionesDeVenta(mensajes()); }

  // The warning for a catalogue that is not there, empty when it is.
  std::string AvisoDeCatalogo() const;

 private:
  std::filesystem::path carpeta_;
  Catalogo catalogo_;
  std::shared_ptr<engine::SharedResources> recursos_;
  // Last: it takes everything above.
  std::unique_ptr<ContextoDeConversion> conversion_;
};

// One conversion through a conversion context's modules: the request's document with the
// given sales conditions and, when the request names no template, the program's shipped
// ones (general, payroll, payments).  Never throws: every failure is the result's error,
// naming the file.
ResultadoConversion ConvierteConContexto(ContextoDeConversion& contexto, const PeticionDeConversion& peticion,
                                         const std::string& condiciones);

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
