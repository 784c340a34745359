#pragma once
// Where one conversion sends the printed document.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tz {

// The numbers are fixed: the report modules receive them unchanged under their own type
// names, and the engine's destinations use the same values.
enum class TDestino : std::uint8_t { rdPreview = 0, rdPrinter = 1, rdFile = 2 };

// "file", "preview" or "printer": the words of destino= and of the batch file.
std::string_view PalabraDeDestino(TDestino destino);

// The destination a destino= word names, compared exactly (letter case included); any
// other word, the empty one too, is the preview.
TDestino DestinoDePalabra(std::string_view palabra);

}  // namespace tz
