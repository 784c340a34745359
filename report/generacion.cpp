/*
 * Defines the two generation sets that the shared printing code reads: connection names,
 * cancellation status texts, the Carta Porte version, concept rules, header and payment handling,
 * and the complements printed in places of their own. Each set's ComplementosPropios is a span
 * over one of the namespace-local arrays below, which live for the whole program, so the span
 * never dangles.
 */
#include "report/generacion.h"

#include "cfd/complementos.h"

namespace tz {
namespace {

using namespace complemento;

// 4.0's list differs from 3.3's in two ways. It adds Carta Porte 3.0 and 3.1 next to 2.0, and it
// has Pagos 2.0 where 3.3 has Pagos 1.0. That makes 13 entries against 11.
constexpr std::string_view kPropios40[] = {kTimbre,    kCartaPorte30, kCartaPorte31, kCartaPorte20, kPagos20,
                                           kImpLocal,  kPSGECFD,      kDonatarias,   kDivisas,      kLeyendasFiscales,
                                           kDetallista, kVehiculoUsado, kNomina};
constexpr std::string_view kPropios33[] = {kTimbre,   kCartaPorte20, kPagos10, kImpLocal,  kPSGECFD,       kDonatarias,
                                           kDivisas,  kLeyendasFiscales, kDetallista, kVehiculoUsado, kNomina};

}  // namespace

// Conceptos and Pagos here match kConexionConceptos40 and kConexionPagos20 in filas40.h. The
// templates find their rows by these names, so a name changed in one place must change in the
// other.
const GeneracionCFDI kGeneracion40 = {
    .Nombre = "CFDI 4.0",
    .Conexiones = {.DataView = "cfdRvDataSetConn40",
                   .Conceptos = "cfdRvDatasetConn40",
                   .Percepciones = "nomPercepcionesConn40",
                   .Deducciones = "nomDeducionesConn40",
                   .Incapacidades = "nomIncapacidadesConn40",
                   .OtrosPagos = "nomOtrosPagosConn40",
                   .Pagos = "RDPConn20"},
    .Estatus201 = "201.Solicitud de cancelacion enviada",
    .Estatus202 = "202.Solicitud de cancelacion enviada nuevamente",
    .CartaPorte = GeneracionCartaPorte::V40,
    .Concepto = {.ColumnaObjetoImp = true,
                 .PredialSinNumeroEsError = true,
                 .ACuentaTerceros = true,
                 .PorCuentaDeTerceros = false},
    .Encabezado40 = true,
    .BaseEnTraslado = true,
    .Pagos = PagosCFDI::V20,
    .ComplementosPropios = kPropios40,
};

// Every boolean here is the opposite of 4.0's. The connection names end in "33", except Pagos,
// which has no suffix.
const GeneracionCFDI kGeneracion33 = {
    .Nombre = "CFDI 3.3",
    .Conexiones = {.DataView = "cfdRvDataSetConn33",
                   .Conceptos = "cfdRvDatasetConn33",
                   .Percepciones = "nomPercepcionesConn33",
                   .Deducciones = "nomDeducionesConn33",
                   .Incapacidades = "nomIncapacidadesConn33",
                   .OtrosPagos = "nomOtrosPagosConn33",
                   .Pagos = "RDPConn"},
    .Estatus201 = "201.UUID Cancelado",
    .Estatus202 = "202.UUID Previamente cancelado",
    .CartaPorte = GeneracionCartaPorte::V33,
    .Concepto = {.ColumnaObjetoImp = false,
                 .PredialSinNumeroEsError = false,
                 .ACuentaTerceros = false,
                 .PorCuentaDeTerceros = true},
    .Encabezado40 = false,
    .BaseEnTraslado = false,
    .Pagos = PagosCFDI::V10,
    .ComplementosPropios = kPropios33,
};

}  // namespace tz
