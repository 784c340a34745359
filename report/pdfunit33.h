#pragma once
// The report module of CFDI 3.3 documents: the shared CFDI body (pdfunit_cfdi.h) with the
// 3.3 names and rules (kGeneracion33, generacion.h).
#include "report/mensajes.h"
#include "report/pdfunit_cfdi.h"

namespace tz {

enum class TDestino33 { rdPreview33 = 0, rdPrinter33 = 1, rdFile33 = 2 };

using TPDFUnit33 = TPDFUnitDe<TCFD33, TDestino33, kGeneracion33>;

}  // namespace tz
