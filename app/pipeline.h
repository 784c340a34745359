#pragma once
// ConvierteCFD: one document from its XML to its printed form.
#include <string>

#include "app/destino.h"
#include "app/ejecucion.h"
#include "app/modulos.h"

namespace tz {

// Detects the document's generation, loads it into the class of that generation, chooses
// the template (payroll first, then payments, else the general one of the generation) and
// hands the document to the generation's report module.
//
// `XMLFName` is a path, or the XML text itself when it is 256 UTF-16 code units or longer.
// Each of the eight per-kind templates that is empty takes `RepFName`.
//
// Returns why nothing was printed (the document cannot be found, read, recognised or
// loaded, or the chosen template is missing), naming the file; an empty error means the
// report module ran to its end.  What the module or complement loading throws is not
// caught: it ends the call and reaches the caller, with the document objects released.
ResultadoConversion ConvierteCFD(ModulosDeReporte& modulos, const std::string& XMLFName,
                                 const std::string& PDFFName, const std::string& RepFName,
                                 std::string RepFName32, std::string RepFName33,
                                 std::string RepFName40, std::string RepFNameNomina32,
                                 std::string RepFNameNomina33, std::string RepFNameNomina40,
                                 std::string RepFNamePagos33, std::string RepFNamePagos40,
                                 const std::string& LogoFName, const std::string& CondicionesVenta,
                                 TDestino Destino);

// Why writing the PDF `PDFFName` would destroy one of the conversion's inputs (the document,
// the template or the logo: the same file by device and inode, whatever the name, "./" or
// link says), naming it; empty when it would not.
std::string EntradaQuePisaria(const std::string& PDFFName, const std::string& XMLFName,
                              const std::string& plantilla, const std::string& LogoFName);

// How a document is named in messages: its path, or "XML text".
std::string NombreDelDocumento(const std::string& XMLFName);

// Why DetectaVersion gave `codigo` (0 or an unknown version) for the document, naming it:
// file not found, not well-formed at line:column, no Comprobante, unknown version "1.0".
std::string MotivoDeDeteccion(const std::string& XMLFName, int codigo);

// The version="..." text of the Comprobante start tag, found as the detection finds it;
// empty when there is none.
std::string TextoDeVersion(std::string_view xml);

}  // namespace tz
