#pragma once
// The program's batch workers: each converts through a conversion context of its own
// (engines, report modules, QR generator, addenda holder), made on its thread over the
// application context's shared catalogue, templates, pictures and fonts.
#include "app/lote.h"
#include "report/mensajes.h"

namespace tz {

class ContextoAplicacion;

// The converters of a batch with these options.  The sales conditions are read once, here,
// for the whole batch, and what the side files lack (the catalogue, readable conditions) is
// told to `avisos` once rather than for every document.
FabricaDeConvertidores FabricaDelPrograma(ContextoAplicacion& aplicacion, const OpcionesDeLote& opciones,
                                          MensajesAlUsuario& avisos);

}  // namespace tz
