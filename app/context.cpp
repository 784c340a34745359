#include "app/context.h"

#include <QGuiApplication>

#include <cstdlib>
#include <exception>

#include "app/pipeline.h"
#include "cfd/cfd.h"
#include "cfd/cfd33.h"
#include "cfd/cfd40.h"
#include "cfd/texto.h"

namespace tz {
namespace {

const char* NombreDeGeneracion(TCFD::TVersion v) {
  switch (v) {
    case TCFD::TVersion::cfdV20: return "CFD 2.0";
    case TCFD::TVersion::cfdV22: return "CFD 2.2";
    case TCFD::TVersion::cfdV30: return "CFDI 3.0";
    case TCFD::TVersion::cfdV32: return "CFDI 3.2";
  }
  return "CFD";
}

// The report modules built into the program.  A generation without its module ends the
// conversion with an error instead of pretending to have printed.
class ModulosDelPrograma : public ModulosDeReporte {
 public:
  void ExportaPDF(TCFD& CFD, const std::string&, const std::string&, const std::string&,
                  const std::string&, TDestino) override {
    throw ModuloNoDisponible(std::string("printing ") + NombreDeGeneracion(CFD.Esquema()) +
                             " documents is not supported yet");
  }
  void ExportaPDF(TCFD33&, const std::string&, const std::string&, const std::string&,
                  const std::string&, TDestino) override {
    throw ModuloNoDisponible("printing CFDI 3.3 documents is not supported yet");
  }
  void ExportaPDF(TCFD40&, const std::string&, const std::string&, const std::string&,
                  const std::string&, TDestino) override {
    throw ModuloNoDisponible("printing CFDI 4.0 documents is not supported yet");
  }
};

}  // namespace

ContextoAplicacion::ContextoAplicacion(std::filesystem::path carpetaPrograma,
                                       std::unique_ptr<ModulosDeReporte> modulos)
    : carpeta_(std::move(carpetaPrograma)),
      catalogo_(Catalogo::enCarpeta(carpeta_)),
      modulos_(modulos ? std::move(modulos) : std::make_unique<ModulosDelPrograma>()) {}

ContextoAplicacion::~ContextoAplicacion() = default;

void ContextoAplicacion::PreviewSinPantallaEsError() {
  const char* apagado = std::getenv("TEZMORA_NO_PREVIEW");
  if (apagado && *apagado && std::string(apagado) != "0") return;
  const QString plataforma = QGuiApplication::platformName();
  if (plataforma != QLatin1String("offscreen") && plataforma != QLatin1String("minimal")) return;
  for (engine::QtEngine* m : {&motorCFD_, &motorCFD33_, &motorCFD40_})
    m->setPreviewHandler([](const engine::Document&) {
      throw report::OutputError(
          "there is no display to show the preview on (destino=file writes a PDF instead)");
    });
}

std::string ContextoAplicacion::CondicionesDeVenta() const {
  std::string ignorado;  // a missing file simply means no sales conditions
  return LeeArchivoTexto((carpeta_ / kCondicionesDeVenta).string(), &ignorado);
}

ResultadoConversion ConvertidorCFD::Convierte(const PeticionDeConversion& p) {
  try {
    const std::string condiciones = contexto_.CondicionesDeVenta();
    std::string general = p.RepFName, nomina, pagos;
    if (general.empty()) {
      const auto& carpeta = contexto_.CarpetaPrograma();
      general = (carpeta / kPlantillaGeneral).string();
      nomina = (carpeta / kPlantillaNomina).string();
      pagos = (carpeta / kPlantillaPagos).string();
    }
    return ConvierteCFD(contexto_.modulos(), p.XMLFName, p.PDFFName, general, {}, {}, {}, {},
                        nomina, nomina, pagos, pagos, p.LogoFName, condiciones, p.Destino);
  } catch (const std::exception& e) {
    return {NombreDelDocumento(p.XMLFName) + ": " + e.what()};
  } catch (...) {
    return {NombreDelDocumento(p.XMLFName) + ": the conversion failed for an unknown reason"};
  }
}

}  // namespace tz
