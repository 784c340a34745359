#pragma once
// Unattended runs: the conversion the command line asks for, reported on standard error
// and by the exit status.
#include <ostream>
#include <string>
#include <vector>

#include "app/ejecucion.h"
#include "app/linea_comandos.h"
#include "report/mensajes.h"

namespace tz {

// Exit statuses of the program.
inline constexpr int kSalidaExito = 0;      // the output was produced
inline constexpr int kSalidaFallo = 1;      // a conversion failed; the reason was printed
inline constexpr int kSalidaNadaQueHacer = 2;  // no document given, or zero copies asked

// The request of a command line.
PeticionDeConversion PeticionDe(const TCmdLineParam& p);

// Runs the conversions and returns the exit status; every failure is one line on `err`,
// "tezmora: " followed by the file and the reason.  What the program does otherwise than
// the command line says (ignored arguments, an unknown destination word, copies that are
// not a number) goes to `avisos` as warnings; without it, to `err`.
int EjecutaLineaDeComandos(const TCmdLineParam& p, Convertidor& convertidor, std::ostream& err,
                           MensajesAlUsuario& avisos);
int EjecutaLineaDeComandos(const TCmdLineParam& p, Convertidor& convertidor, std::ostream& err);

// The line that tells where a successful run's output went ("tezmora: wrote
// /home/ana/a.pdf"); empty for the preview.
std::string NotaDeExito(const TCmdLineParam& p);

// What the arguments ask before any conversion: --help (also -h and /?), --version,
// --check-template FILE [xml=DOC] (as the first argument), or batch ... (as the first
// argument; its own options, --help included, are the batch's).
enum class Accion { Convertir, Ayuda, Version, RevisaPlantilla, Lote };
Accion AccionDe(const std::vector<std::string>& argumentos);

}  // namespace tz
