#include "report/generacion.h"

namespace tz {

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
};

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
};

}  // namespace tz
