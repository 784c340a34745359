/*
 * Builds the application context once (folder, catalogue, shared engine resources, then its
 * conversion context) and conversion contexts whose three engines share one message sink and the
 * same contracts. A conversion goes from ConvertidorCFD::Convierte, which reads the sales
 * conditions and the catalogue warning, to ConvierteConContexto, which captures Qt messages around
 * ConvierteYa, which sets page limits, picks the templates and calls ConvierteCFD. Every failure
 * on that path becomes the result's error line. Member order matters: the modules and the
 * conversion context are built last because they take the members before them.
 */
#include "app/context.h"

#include <QGuiApplication>

#include <cstdlib>
#include <exception>

#include "app/modulos_programa.h"
#include "app/pipeline.h"
#include "engine/qt_messages.h"
#include "cfd/texto.h"
#include "report/pdfunit40.h"

namespace tz {

// Either the catalogue file or the general template marks a folder as holding the side files; e.g.
// a build folder containing factura.xml is returned as it is.
std::filesystem::path CarpetaDeArchivos(const std::filesystem::path& carpetaPrograma) {
  // Passing ec keeps exists and is_directory from throwing; a file-system error counts as the file
  // being absent.
  std::error_code ec;
  for (const char* senal : {Catalogo::kNombreArchivo, kPlantillaGeneral})
    if (std::filesystem::exists(carpetaPrograma / senal, ec)) return carpetaPrograma;
  // lexically_normal folds "." and ".." steps without touching the file system.
  const std::filesystem::path instalada = (carpetaPrograma / TEZMORA_DATA_FROM_BIN).lexically_normal();
  if (std::filesystem::is_directory(instalada, ec)) return instalada;
  return carpetaPrograma;
}

ContextoDeConversion::ContextoDeConversion(ContextoAplicacion& aplicacion, std::unique_ptr<ModulosDeReporte> modulos)
    : aplicacion_(aplicacion),
      motorCFD_(aplicacion.recursos()),
      motorCFD33_(aplicacion.recursos()),
      motorCFD40_(aplicacion.recursos()),
      modulos_(modulos ? std::move(modulos) : std::make_unique<ModulosDelPrograma>(*this)) {
  for (engine::QtEngine* motor : {&motorCFD_, &motorCFD33_, &motorCFD40_}) {
    motor->setMessages(&mensajes_);
    motor->setContracts(TodosLosContratos());
  }
}

ContextoDeConversion::~ContextoDeConversion() = default;

const Catalogo& ContextoDeConversion::catalogo() const { return aplicacion_.catalogo(); }

std::size_t ContextoDeConversion::PaginasImpresas() const {
  // Pages are counted per engine, so the total sums all three.
  return motorCFD_.pagesOutput() + motorCFD33_.pagesOutput() + motorCFD40_.pagesOutput();
}

void ContextoDeConversion::PreviewSinPantallaEsError() {
  const char* apagado = std::getenv("TEZMORA_NO_PREVIEW");
  // Any nonempty value other than "0" keeps the default handler; an empty value or "0" still lets
  // a headless preview fail.
  if (apagado && *apagado && std::string(apagado) != "0") return;
  const QString plataforma = QGuiApplication::platformName();
  // Only the headless platforms are affected; with a real display the preview is left alone.
  if (plataforma != QLatin1String("offscreen") && plataforma != QLatin1String("minimal")) return;
  for (engine::QtEngine* m : {&motorCFD_, &motorCFD33_, &motorCFD40_})
    m->setPreviewHandler([](const engine::Document&) {
      throw report::OutputError(
          "there is no display to show the preview on (destino=file writes a PDF instead)");
    });
}

ContextoAplicacion::ContextoAplicacion(std::filesystem::path carpetaPrograma,
                                       std::unique_ptr<ModulosDeReporte> modulos)
    : carpeta_(std::move(carpetaPrograma)),
      catalogo_(Catalogo::enCarpeta(carpeta_)),
      recursos_(std::make_shared<engine::SharedResources>()),
      conversion_(std::make_unique<ContextoDeConversion>(*this, std::move(modulos))) {}

ContextoAplicacion::~ContextoAplicacion() = default;

std::string ContextoAplicacion::CondicionesDeVenta(MensajesAlUsuario& aviso) const {
  const std::filesystem::path archivo = carpeta_ / kCondicionesDeVenta;
  std::error_code ec;
  // A missing file simply means no sales conditions; one that is there but unreadable
  // was meant to be printed.
  if (!std::filesystem::exists(archivo, ec)) return {};
  std::string por_que, como;
  std::string texto = LeeArchivoTexto(archivo.string(), &por_que, &como);
  // The warning goes out with whatever text came back; a decoding note is passed on as written.
  if (!por_que.empty()) aviso.Aviso(por_que + "; printed without sales conditions");
  if (!como.empty()) aviso.Aviso(como);
  return texto;
}

std::string ContextoAplicacion::AvisoDeCatalogo() const {
  std::error_code ec;
  // An error while checking counts as missing, so the warning is still given.
  if (std::filesystem::exists(catalogo_.archivo(), ec)) return {};
  return catalogo_.archivo().string() + " not found; catalogue codes print without their descriptions";
}

namespace {

ResultadoConversion ConvierteYa(ContextoDeConversion& contexto, const PeticionDeConversion& p,
                                const std::string& condiciones) {
  // Set on every conversion because the engines are reused; a limit of 0 or less means the
  // engine's default.
  for (engine::QtEngine* m : {&contexto.motorCFD(), &contexto.motorCFD33(), &contexto.motorCFD40()})
    m->setPageLimit(p.Paginas > 0 ? p.Paginas : engine::kDefaultPageLimit);
  try {
    std::string general = p.RepFName, nomina, pagos;
    // With a template named, nomina and pagos stay empty and only the general template is passed.
    if (general.empty()) {
      const auto& carpeta = contexto.aplicacion().CarpetaPrograma();
      general = (carpeta / kPlantillaGeneral).string();
      nomina = (carpeta / kPlantillaNomina).string();
      pagos = (carpeta / kPlantillaPagos).string();
    }
    // Every generation's payroll prints through the shipped payroll template; CFD 2.0 and 2.2
    // always through the general one (the conversion never asks them about payroll).
    ResultadoConversion r = ConvierteCFD(contexto.modulos(), p.XMLFName, p.PDFFName, general, {}, {}, {}, nomina,
                                         nomina, nomina, pagos, pagos, p.LogoFName, condiciones, p.Destino);
    // Warnings are sent to the context's messages and also kept in the returned result.
    for (const std::string& aviso : r.avisos) contexto.mensajes().Aviso(aviso);
    return r;
  } catch (const PlantillaNoEncontrada& e) {
    // The window has already shown the module's message box; this is the one-line form.
    return {e.Plantilla() + ": template not found"};
  } catch (const std::exception& e) {
    return {NombreDelDocumento(p.XMLFName) + ": " + e.what()};
  } catch (...) {
    return {NombreDelDocumento(p.XMLFName) + ": the conversion failed for an unknown reason"};
  }
}

}  // namespace

ResultadoConversion ConvierteConContexto(ContextoDeConversion& contexto, const PeticionDeConversion& p,
                                         const std::string& condiciones) {
  // What Qt says meanwhile belongs to this conversion: folded into its one error line when
  // it fails (the first few, each once), not printed as lines of its own.
  engine::QtMessageCapture qt;
  // The capture object spans the whole conversion; finish() collects what Qt said meanwhile.
  ResultadoConversion r = ConvierteYa(contexto, p, condiciones);
  const QStringList dicho = qt.finish();
  // A successful conversion drops the captured Qt messages.
  if (!r.ok()) {
    // Duplicates are skipped and at most three distinct messages are kept; e.g. A, B, A, C, D
    // appends " (Qt: A) (Qt: B) (Qt: C)".
    QStringList vistos;
    for (const QString& m : dicho) {
      if (vistos.contains(m)) continue;
      if (vistos.size() == 3) break;
      vistos.append(m);
      r.error += " (Qt: " + m.toStdString() + ")";
    }
  }
  return r;
}

ResultadoConversion ConvertidorCFD::Convierte(const PeticionDeConversion& p) {
  try {
    // Read afresh on every conversion, so changes to the file apply on the next run; its warnings
    // go to the context's messages.
    const std::string condiciones = contexto_.CondicionesDeVenta();
    if (const std::string aviso = contexto_.AvisoDeCatalogo(); !aviso.empty()) contexto_.mensajes().Aviso(aviso);
    return ConvierteConContexto(contexto_.conversion(), p, condiciones);
  } catch (const std::exception& e) {
    return {NombreDelDocumento(p.XMLFName) + ": " + e.what()};
  }
}

}  // namespace tz
