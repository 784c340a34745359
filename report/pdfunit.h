#pragma once
// The report module of the four oldest generations: CFD 2.0 and 2.2 (self-stamped, with an
// approval number and year) and CFDI 3.0 and 3.2 (stamped), all loaded into a TCFD.  It fills
// a template's parameters, images, page list and row sources from the document and runs the
// report engine towards the preview, a printer or a PDF file.
//
// What it shares with the CFDI 3.3/4.0 body (report/pdfunit_cfdi.h) lives in
// report/corrida.h, report/complementos.h and report/filas.h; what is its own: the
// lower-case names of these schemas, the issuer's and receiver's postal addresses, the
// approval number and year, the extra concepts marked "CONCEPTOEXTRA", the part-payment
// legends, the "MXP" and "PESOS" currency rule, and the original string (the document's own
// for 2.0 and 2.2, the stamp's for 3.0 and 3.2).
//
// The names it sets and looks up are the contract with the users' templates:
//   pages   "Report2.MainPage", "Report2.Addenda", "Report2.Acuse"
//   images  "Bitmap1" (logo) and "QRCode" on the main page
//   data    "DataView1" gets the concept rows ("cfdRvDataSetConn"); the payroll rows are
//           "nomPercepcionesConn", "nomDeducionesConn", "nomIncapacidadesConn" and
//           "nomOtrosPagosConn"
//   parameters: header, addresses, taxes, stamp, complements, payroll, extra concepts, the
//   generic addenda data, "CadOriginal" and "CondicionesVenta".
//
// One instance belongs to the application context and serves every conversion of these
// generations; it is not re-entrant.  The loaded document is the caller's and must outlive
// the call.
#include <string>

#include "binding/xml_node.h"
#include "report/engine.h"
#include "report/complementos.h"
#include "report/filas.h"

namespace tz {

class Catalogo;
class MensajesAlUsuario;
class TAddendaGenerica;
class TCFD;
class TCodigoDeBarras;

// The names the templates know this module's row sources by.
inline constexpr const char* kConexionConceptosCFD = "cfdRvDatasetConn";
inline constexpr const char* kVistaConceptosCFD = "cfdRvDataSetConn";  // given to "DataView1"

class TPDFUnit {
 public:
  // Registers the row sources with `engine`, which should serve this module only.
  TPDFUnit(report::Engine& engine, const Catalogo& catalogo, TCodigoDeBarras& codigoDeBarras,
           TAddendaGenerica& addendaGenerica, MensajesAlUsuario& mensajes);
  ~TPDFUnit();
  TPDFUnit(const TPDFUnit&) = delete;
  TPDFUnit& operator=(const TPDFUnit&) = delete;

  // Prints `CFD` through the template `RepFName`; returns when the output is finished.  Engine
  // errors (a template that cannot be opened among them) and document errors (an approval
  // number or year that is no number, a complement that cannot be read) pass through.  The
  // only change made to `CFD` is the payroll summary perceptions added to its payroll object.
  void ExportaPDF(TCFD& CFD, const std::string& PDFFName_or_PrinterName, const std::string& RepFName,
                  const std::string& LogoFName, const std::string& CondicionesVenta, report::Destination Destino);

 private:
  void OlvidaDocumento();
  void ConceptosExtra();
  void ParametrosEncabezado(const TCFD& CFD);
  void ParametrosPartes();
  void ParametrosImpuestos(TablaDeImpuestos& tabla);

  report::Engine& engine_;
  const Catalogo& catalogo_;
  TCodigoDeBarras& codigoDeBarras_;
  TAddendaGenerica& addendaGenerica_;
  MensajesAlUsuario& mensajes_;

  // The private copy of the document being printed; replaced on every run.
  xml::TXMLDocument XMLDocCopy;
  xml::TXMLNode CFDCopy;
  // What the row sources read while the engine prints.
  DocumentoEnImpresion impresion_;

  FilasConceptosCFD conceptos_;
  FilasDeNomina nomina_;
  // The payments among them stay empty: these generations have none.
  FilasDeTodaGeneracion comunes_;
};

}  // namespace tz
