#pragma once
// The report module of CFDI 4.0 documents: the shared CFDI body (pdfunit_cfdi.h) with the
// 4.0 names and rules (kGeneracion40, generacion.h).
#include "report/mensajes.h"
#include "report/pdfunit_cfdi.h"

namespace tz {

enum class TDestino40 { rdPreview40 = 0, rdPrinter40 = 1, rdFile40 = 2 };

using TPDFUnit40 = TPDFUnitDe<TCFD40, TDestino40, kGeneracion40>;

}  // namespace tz
