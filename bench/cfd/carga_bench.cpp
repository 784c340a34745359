// Intake of one CFDI 4.0 with 50 concepts: detect the generation, load and bind, then read
// every header attribute and every concept with its taxes, as a report does.
#include <string>

#include <benchmark/benchmark.h>

#include "cfd/cfd40.h"
#include "cfd/detecta_version.h"

namespace {

// Builds a CFDI 4.0 text with `conceptos` concept elements. Sello and Certificado are runs of one
// repeated letter, 344 and 1900 long, so the attribute sizes are realistic without real
// signatures. SubTotal, Total and the tax totals are fixed text and do not follow the concept
// count. They add up only at 50 concepts: 50 × 100.00 = 5000.00 and 50 × 16.00 = 800.00.
std::string documento(int conceptos) {
  std::string x = R"(<?xml version="1.0" encoding="UTF-8"?>
<cfdi:Comprobante xmlns:cfdi="http://www.sat.gob.mx/cfd/4" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.sat.gob.mx/cfd/4 http://www.sat.gob.mx/sitio_internet/cfd/4/cfdv40.xsd" Version="4.0" Serie="A" Folio="2001" Fecha="2024-03-01T10:00:00" Sello=")";
  x += std::string(344, 'S') + R"(" FormaPago="03" NoCertificado="00001000000712345678" Certificado=")" + std::string(1900, 'C');
  x += R"(" SubTotal="5000.00" Moneda="MXN" Total="5800.00" TipoDeComprobante="I" Exportacion="01" MetodoPago="PUE" LugarExpedicion="64000">
  <cfdi:Emisor Rfc="CTL120315QX7" Nombre="COMERCIALIZADORA TLALLI" RegimenFiscal="601"/>
  <cfdi:Receptor Rfc="DMN091125JR4" Nombre="DISTRIBUIDORA MAGUEY DEL NORTE" DomicilioFiscalReceptor="64590" RegimenFiscalReceptor="601" UsoCFDI="G03"/>
  <cfdi:Conceptos>
)";
  // Each concept carries its index in NoIdentificacion and Descripcion, so no two concepts have
  // identical text.
  for (int i = 0; i < conceptos; ++i) {
    x += R"(    <cfdi:Concepto ClaveProdServ="43211503" NoIdentificacion="ART-)" + std::to_string(i) +
         R"(" Cantidad="1" ClaveUnidad="H87" Unidad="Pieza" Descripcion="Artículo de prueba número )" + std::to_string(i) +
         R"(" ValorUnitario="100.00" Importe="100.00" ObjetoImp="02">
      <cfdi:Impuestos><cfdi:Traslados><cfdi:Traslado Base="100.00" Impuesto="002" TipoFactor="Tasa" TasaOCuota="0.160000" Importe="16.00"/></cfdi:Traslados></cfdi:Impuestos>
    </cfdi:Concepto>
)";
  }
  x += R"(  </cfdi:Conceptos>
  <cfdi:Impuestos TotalImpuestosTrasladados="800.00"><cfdi:Traslados><cfdi:Traslado Base="5000.00" Impuesto="002" TipoFactor="Tasa" TasaOCuota="0.160000" Importe="800.00"/></cfdi:Traslados></cfdi:Impuestos>
  <cfdi:Complemento><tfd:TimbreFiscalDigital xmlns:tfd="http://www.sat.gob.mx/TimbreFiscalDigital" Version="1.1" UUID="2C8F4DF2-0782-4317-B910-DECD1085B89C" FechaTimbrado="2024-03-01T10:00:30" RfcProvCertif="PCE150520QK1" SelloCFD=")" +
       std::string(344, 'S') + R"(" NoCertificadoSAT="00001000000705250068" SelloSAT=")" + std::string(344, 'T') + R"("/></cfdi:Complemento>
</cfdi:Comprobante>
)";
  return x;
}

// Reads every attribute of every concept and of its transferred taxes; the bytes read.
template <class Comprobante>
std::size_t LeeConceptos(const Comprobante& d) {
  // Summing the length of every string read gives the reads a result, so the compiler cannot drop
  // them.
  std::size_t bytes = 0;
  const auto conceptos = d.Conceptos();
  for (int i = 0; i < conceptos.Count(); ++i) {
    const auto c = conceptos.Concepto(i);
    // Descuento is read although the generated concepts carry none, so reading an absent attribute
    // is part of the measured cost.
    for (const std::string& s : {c.ClaveProdServ(), c.NoIdentificacion(), c.Cantidad(), c.ClaveUnidad(), c.Unidad(),
                                 c.Descripcion(), c.ValorUnitario(), c.Importe(), c.Descuento(), c.ObjetoImp()})
      bytes += s.size();
    // Only transferred taxes are walked. Each generated concept has exactly one Traslado.
    const auto traslados = c.Impuestos().Traslados();
    for (int k = 0; k < traslados.Count(); ++k) {
      const auto t = traslados.Traslado(k);
      bytes += t.Base().size() + t.Impuesto().size() + t.TipoFactor().size() + t.TasaOCuota().size() + t.Importe().size();
    }
  }
  return bytes;
}

void BM_DetectaCargaYLee40(benchmark::State& state) {
  // The concept count comes from the benchmark argument (Arg(50) below).
  const std::string xml = documento(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    // Detection is timed as part of the intake. SkipWithError marks the run as failed, but the
    // rest of this iteration still runs.
    if (tz::DetectaVersion(xml) != 40) state.SkipWithError("not detected");
    // A new TCFD40 each iteration puts construction and loading in the timing and carries nothing
    // over from the previous pass.
    tz::TCFD40 doc;
    if (!doc.LoadFromString(xml)) state.SkipWithError(doc.LastError().c_str());
    const auto d = doc.Datos();
    // The header reads include the nested Emisor and Receptor nodes, as a report's heading would.
    for (const std::string& s : {d.Version(), d.Serie(), d.Folio(), d.Fecha(), d.Sello(), d.FormaPago(),
                                 d.NoCertificado(), d.Certificado(), d.CondicionesDePago(), d.SubTotal(),
                                 d.Descuento(), d.Moneda(), d.TipoCambio(), d.Total(), d.TipoDeComprobante(),
                                 d.Exportacion(), d.MetodoPago(), d.LugarExpedicion(), d.Confirmacion(),
                                 d.Emisor().Rfc(), d.Emisor().Nombre(), d.Emisor().RegimenFiscal(),
                                 d.Receptor().Rfc(), d.Receptor().Nombre(), d.Receptor().UsoCFDI()})
      bytes += s.size();
    // The concept reading is the same code that BM_SoloLectura times alone, so the two results can
    // be compared.
    bytes += LeeConceptos(d);
    benchmark::DoNotOptimize(bytes);
  }
  // Throughput is the whole XML text per iteration, not the bytes read back through the accessors.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_DetectaCargaYLee40)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The parts of the intake, to see where the time goes.
void BM_SoloDetecta(benchmark::State& state) {
  // Fixed at 50 concepts, the same size as the full run, so the parts add up against it.
  const std::string xml = documento(50);
  for (auto _ : state) benchmark::DoNotOptimize(tz::DetectaVersion(xml));
}
BENCHMARK(BM_SoloDetecta)->Unit(benchmark::kMicrosecond);

void BM_SoloParse(benchmark::State& state) {
  const std::string xml = documento(50);
  for (auto _ : state) {
    // A generic XML parse with no CFDI binding. The gap between this and BM_SoloCarga is the cost
    // of binding.
    tz::xml::TXMLDocument doc;
    benchmark::DoNotOptimize(doc.LoadXML(xml));
  }
}
BENCHMARK(BM_SoloParse)->Unit(benchmark::kMicrosecond);

void BM_SoloCarga(benchmark::State& state) {
  const std::string xml = documento(50);
  for (auto _ : state) {
    tz::TCFD40 doc;
    benchmark::DoNotOptimize(doc.LoadFromString(xml));
  }
}
BENCHMARK(BM_SoloCarga)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The document is loaded once, outside the loop, so only the concept accessors are timed. Header
// attributes are not read here.
void BM_SoloLectura(benchmark::State& state) {
  const std::string xml = documento(50);
  tz::TCFD40 doc;
  doc.LoadFromString(xml);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto d = doc.Datos();
    bytes += LeeConceptos(d);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_SoloLectura)->Unit(benchmark::kMicrosecond);

}  // namespace
