#pragma once
// tezmora --check-template FILE [xml=DOCUMENT]: what a template uses that the program never
// provides, what the program provides that it never shows, and what its layout has to cut
// or draw over, one line each with the template's line number.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tz {

class ContextoAplicacion;

struct PeticionDeRevision {
  std::string plantilla;
  std::string xml;  // empty: check against every generation, without values
};

// The request of `--check-template FILE [xml=DOC]` (the whole argument list, the option
// first); nullopt with `error` set when it is not one.
std::optional<PeticionDeRevision> PeticionDeRevisionDe(const std::vector<std::string>& argumentos,
                                                       std::string& error);

// Prints the findings on `out` ("file:line: error: ...", then a count) and returns the exit
// status: 1 when an error was found or the template or document cannot be used (said on
// `err`, or on `out` for a template error), 0 otherwise.  With a document, its conversion
// runs through the context's modules without producing output.
int RevisaPlantilla(const PeticionDeRevision& peticion, ContextoAplicacion& contexto, std::ostream& out,
                    std::ostream& err);

}  // namespace tz
