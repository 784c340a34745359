#pragma once
// Tezmora.bat: the command line that repeats a conversion made from the window.
#include <filesystem>
#include <string>
#include <string_view>

#include "app/destino.h"

namespace tz {

inline constexpr const char* kNombreBat = "Tezmora.bat";

// The line of the batch file (UTF-8, without its line end) from the texts of the four
// path edits, the copies edit and the chosen destination.  Values are not escaped: a
// double quote inside an edit ends up inside the quotes as it is.
std::string LineaTezmoraBat(std::string_view xml, std::string_view pdf, std::string_view reporte,
                            std::string_view logo, TDestino destino, std::string_view copias);

// Writes the line in Windows-1252 followed by CR LF, replacing the file; false with
// `error` set (naming the file) when it cannot be written.
bool EscribeTezmoraBat(const std::filesystem::path& archivo, std::string_view linea,
                       std::string& error);

}  // namespace tz
