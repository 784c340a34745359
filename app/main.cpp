// Tezmora: without arguments the window; with arguments one unattended conversion.
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/context.h"
#include "app/form1.h"
#include "app/linea_comandos.h"
#include "app/lote.h"
#include "app/lote_programa.h"
#include "app/modo_comandos.h"
#include "app/revisa_plantilla.h"
#include "engine/font_warmup.h"

namespace {

// Unattended runs report on standard error one line per failure; Qt's own chatter
// (missing runtime folders, font substitutions) would only bury it.  TEZMORA_QT_MESSAGES
// lets it through for diagnosis.
void MensajesDeQt(QtMsgType tipo, const QMessageLogContext&, const QString& mensaje) {
  if (tipo == QtFatalMsg || tipo == QtCriticalMsg || std::getenv("TEZMORA_QT_MESSAGES"))
    std::fprintf(stderr, "tezmora: Qt: %s\n", mensaje.toLocal8Bit().constData());
}

bool HayPantalla() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// Whether the user chose Qt's platform: an empty QT_QPA_PLATFORM chooses none (and Qt
// would stop the program over it).
bool PlataformaElegida() {
  const char* p = std::getenv("QT_QPA_PLATFORM");
  return p != nullptr && *p != '\0';
}

// tezmora batch ...: no window ever, so the lighter GUI application and no display.
int Lote(int argc, char** argv, const std::vector<std::string>& argumentos) {
  std::string error;
  const std::optional<tz::OpcionesDeLote> opciones =
      tz::LeeOpcionesDeLote(std::vector<std::string>(argumentos.begin() + 1, argumentos.end()), error);
  if (!opciones) {
    if (error.empty()) {
      std::fputs(tz::TextoDeAyudaDeLote().c_str(), stdout);
      return tz::kLoteExito;
    }
    std::fprintf(stderr, "tezmora: batch: %s\n", error.c_str());
    return tz::kLoteUso;
  }
  if (!PlataformaElegida()) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(MensajesDeQt);
  QGuiApplication aplicacion(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  tz::ContextoAplicacion contexto(
      tz::CarpetaDeArchivos(QCoreApplication::applicationDirPath().toStdString()));
  tz::MensajesEnConsola avisos(std::cerr);
  const tz::FabricaDeConvertidores fabrica = tz::FabricaDelPrograma(contexto, *opciones, avisos);
  return tz::EjecutaLote(*opciones, fabrica, {std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1});
}

// A run that wrote a file has nothing left to do once the file is in place: taking down
// Qt's fonts, its platform plugin and every cache one by one only delays the exit (about a
// millisecond of a 30 ms run).  Sanitizer builds go the long way, so that leaks are still
// reported.
void SalidaInmediata(int codigo) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(codigo);
#else
  (void)codigo;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv + 1, argv + argc);
  switch (tz::AccionDe(argumentos)) {
    case tz::Accion::Ayuda:
      std::fputs(tz::TextoDeAyuda().c_str(), stdout);
      return tz::kSalidaExito;
    case tz::Accion::Version:
      std::printf("Tezmora %s\n", TEZMORA_VERSION);
      return tz::kSalidaExito;
    case tz::Accion::Lote:
      return Lote(argc, argv, argumentos);
    case tz::Accion::Convertir:
    case tz::Accion::RevisaPlantilla:
      break;
  }
  tz::engine::FontWarmUp fuentes;
  std::optional<tz::PeticionDeRevision> revision;
  if (tz::AccionDe(argumentos) == tz::Accion::RevisaPlantilla) {
    std::string error;
    revision = tz::PeticionDeRevisionDe(argumentos, error);
    if (!revision) {
      std::fprintf(stderr, "tezmora: %s\n", error.c_str());
      return tz::kSalidaFallo;
    }
  }

  const bool interactivo = argumentos.empty();
  const tz::TCmdLineParam parametros = tz::LeeParametros(argumentos);
  if (!PlataformaElegida()) {
    if (interactivo && !HayPantalla()) {
      std::fputs("tezmora: there is no display to open the window on; give arguments to convert "
                 "without it (tezmora --help)\n", stderr);
      return tz::kSalidaFallo;
    }
    // A file or a printer needs no screen; nor does the command line show any window
    // except the preview.  This keeps unattended runs working on machines without one.
    if (!interactivo && (revision || tz::DestinoDePalabra(parametros.TipoDestino) != tz::TDestino::rdPreview ||
                         !HayPantalla()))
      qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  if (!interactivo) qInstallMessageHandler(MensajesDeQt);
  // Widgets only for the window and the preview: a file, a printer or a template check
  // starts quicker without them.
  const bool conVentanas =
      interactivo || (!revision && tz::DestinoDePalabra(parametros.TipoDestino) == tz::TDestino::rdPreview);
  const std::unique_ptr<QGuiApplication> aplicacion =
      conVentanas ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QGuiApplication>(argc, argv);
  const auto fuentesConAplicacion = fuentes.applicationCreated();
  // Qt adopts the user's locale; numbers the program writes never follow it.
  std::setlocale(LC_NUMERIC, "C");

  tz::ContextoAplicacion contexto(
      tz::CarpetaDeArchivos(QCoreApplication::applicationDirPath().toStdString()));
  tz::ConvertidorCFD convertidor(contexto);

  if (revision) return tz::RevisaPlantilla(*revision, contexto, std::cout, std::cerr);
  if (!interactivo) {
    contexto.PreviewSinPantallaEsError();
    const int salida = tz::EjecutaLineaDeComandos(parametros, convertidor, std::cerr, contexto.mensajes());
    if (salida == tz::kSalidaExito)
      if (const std::string nota = tz::NotaDeExito(parametros); !nota.empty()) std::cout << nota << std::endl;
    if (tz::DestinoDePalabra(parametros.TipoDestino) == tz::TDestino::rdFile) SalidaInmediata(salida);
    return salida;
  }

  // Tezmora.bat goes to the current folder, under its bare name.
  tz::TForm1 ventana(convertidor, {});
  contexto.mensajes().MuestraAviso = [&ventana](const std::string& texto) { ventana.Avisa(texto); };
  contexto.mensajes().Muestra = [&ventana](const std::string& texto) {
    QString t = QString::fromStdString(texto);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox::critical(&ventana, QStringLiteral("Error"), t, QMessageBox::Abort);
  };
  ventana.show();
  return aplicacion->exec();
}
