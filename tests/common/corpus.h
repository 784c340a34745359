#pragma once
// Where the real CFDI samples are: next to the clone (../shared/corpus), or wherever
// TEZMORA_CORPUS points.  Tests that use them skip when the folder is absent.
#include <cstdlib>
#include <filesystem>

inline std::filesystem::path corpusDir() {
  if (const char* env = std::getenv("TEZMORA_CORPUS"); env && *env) return env;
  return std::filesystem::path(TEZMORA_SOURCE_DIR "/../shared/corpus");
}
