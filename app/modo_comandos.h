#pragma once
// Unattended runs: the conversion the command line asks for, reported on standard error
// and by the exit status.
#include <ostream>
#include <string>
#include <vector>

#include "app/ejecucion.h"
#include "app/linea_comandos.h"

namespace tz {

// Exit statuses of the program.
inline constexpr int kSalidaExito = 0;      // the output was produced
inline constexpr int kSalidaFallo = 1;      // a conversion failed; the reason was printed
inline constexpr int kSalidaNadaQueHacer = 2;  // no document given, or zero copies asked

// The request of a command line.
PeticionDeConversion PeticionDe(const TCmdLineParam& p);

// Runs the conversions and returns the exit status; every failure is one line on `err`,
// "tezmora: " followed by the file and the reason.
int EjecutaLineaDeComandos(const TCmdLineParam& p, Convertidor& convertidor, std::ostream& err);

// What the arguments ask before any conversion: --help (also -h and /?) or --version.
enum class Accion { Convertir, Ayuda, Version };
Accion AccionDe(const std::vector<std::string>& argumentos);

}  // namespace tz
