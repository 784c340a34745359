// Encoding and painting one verification symbol, as every stamped 3.3/4.0 document does.
#include <benchmark/benchmark.h>

#include "qr/codigo_de_barras.h"

namespace {

// One TCodigoDeBarras is reused across iterations. The counters report the symbol version chosen
// and the payload length of the last encode.
void BM_QRCodeBMP33(benchmark::State& state) {
  tz::TCodigoDeBarras qr;
  const std::string sello =
      "Tz9uP1bQw3E8r0sK5yL2mN7vX4cA6dF1gH3jK8lZ0qW2eR5tY7uI9oP1aS3dF5gH7jK9lZ2xC4vB6nM8qW0eR==";
  for (auto _ : state) {
    const bool ok = qr.QRCodeBMP33("5E2D6AFF-2DD7-43D1-83D3-14C1ACA396D9", "EKU9003173C9", "XAXX010101000",
                                   "2320.00", sello);
    benchmark::DoNotOptimize(ok);
    // Keeping the pixel buffer alive makes the painting count, not just the encoding.
    benchmark::DoNotOptimize(qr.BMP.pixels().data());
  }
  state.counters["version"] = qr.QRCode.selectedVersion();
  state.counters["chars"] = static_cast<double>(qr.QRCode.code.size());
}
BENCHMARK(BM_QRCodeBMP33)->Unit(benchmark::kMicrosecond);

void BM_QRCodeBMP(benchmark::State& state) {
  tz::TCodigoDeBarras qr;
  for (auto _ : state) {
    const bool ok = qr.QRCodeBMP("AAA010101AAA", "XAXX010101000", "1234.5", "E403F396-6A57-4625-ADB4-BB436B00789F");
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(qr.BMP.pixels().data());
  }
  state.counters["version"] = qr.QRCode.selectedVersion();
}
BENCHMARK(BM_QRCodeBMP)->Unit(benchmark::kMicrosecond);

// The encoder alone, without painting, for the same kind of payload.
void BM_EncodeOnly(benchmark::State& state) {
  // The correction level is set explicitly. The payload comes from the same builder as
  // BM_QRCodeBMP33 but with a much shorter seal string.
  tz::TQRCode q;
  q.correctionLevel = tz::TQRCodeECLevel::LEVEL_M;
  q.code = tz::TCodigoDeBarras::payloadQRCodeBMP33("5E2D6AFF-2DD7-43D1-83D3-14C1ACA396D9", "EKU9003173C9",
                                                   "XAXX010101000", "2320.00", "qW0eR==");
  // Only encode() is timed; no picture is painted.
  for (auto _ : state) benchmark::DoNotOptimize(q.encode());
}
BENCHMARK(BM_EncodeOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
