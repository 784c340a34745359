#pragma once
// What the CFDI 3.3 and 4.0 printouts do differently.  One body of code prints both
// generations (report/pdfunit_cfdi.h, report/filas.h); everything in which they differ is
// named here, and kGeneracion33 / kGeneracion40 in generacion.cpp are the two sets.
#include <span>
#include <string_view>

#include "report/cartaporte.h"

namespace tz {

// The names the templates know the row sources by.
struct ConexionesCFDI {
  std::string_view DataView;       // given to "DataView1" (differs from Conceptos in case only)
  std::string_view Conceptos;
  std::string_view Percepciones;
  std::string_view Deducciones;
  std::string_view Incapacidades;
  std::string_view OtrosPagos;
  std::string_view Pagos;
};

// How a concept's "Descripcion" and its row are built.
struct ReglasConcepto {
  // The row has an "ObjetoImp" column (4.0).
  bool ColumnaObjetoImp;
  // A CuentaPredial without Numero turns the description into "null error" (4.0 reads it
  // by name; 3.3 reads it through the binding, which gives an empty text).
  bool PredialSinNumeroEsError;
  // ACuentaTerceros children are listed (4.0).
  bool ACuentaTerceros;
  // The third-party concept complement (terceros:PorCuentadeTerceros) is listed (3.3).
  bool PorCuentaDeTerceros;
};

// The payments complement the generation carries, and so the rules it prints by.
enum class PagosCFDI {
  V10,  // Pagos 1.0: every Pago in the complement text, the last Pago's values as parameters
  V20,  // Pagos 2.0: totals, the first Pago's values and its tax text
};

struct GeneracionCFDI {
  std::string_view Nombre;  // "CFDI 4.0", for messages
  ConexionesCFDI Conexiones;
  // "EstatusUUID" of a cancellation acknowledgment with status 201 and 202 (the others
  // read alike in both generations).
  std::string_view Estatus201;
  std::string_view Estatus202;
  // Which Carta Porte cells are printed, and whether its QR code is.
  GeneracionCartaPorte CartaPorte;
  ReglasConcepto Concepto;
  // 4.0 header data that 3.3 does not have: "Exportacion", the global-information
  // parameters, "EmisorFacAtrAdquirente", "ReceptorCP", "ReceptorRegimenFiscal", and the
  // related documents as "CFDIRelacionados" (3.3: "TipoRelacion" and "Dato1").
  bool Encabezado40;
  // A transferred tax row's "Impuesto" ends with " Base " and the tax base (3.3's
  // Traslado has no Base).
  bool BaseEnTraslado;
  PagosCFDI Pagos;
  // The complements (qualified names) printed in places of their own: the stamp, the Carta
  // Porte page, the payments, the summary text, the payroll, the addenda page.  Any other
  // prints as a section from its own names.
  std::span<const std::string_view> ComplementosPropios;
};

extern const GeneracionCFDI kGeneracion33;
extern const GeneracionCFDI kGeneracion40;

}  // namespace tz
