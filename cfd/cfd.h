#pragma once
// CFD 2.0 and 2.2, CFDI 3.0 and 3.2 document: one binding covers the four versions.
#include <cstdint>
#include <string>

#include "binding/cfdv2030.h"
#include "cfd/documento.h"

namespace tz {

class TCFD : public TDocumentoCFD {
 public:
  enum class TVersion : std::uint8_t { cfdV20 = 0, cfdV22 = 1, cfdV30 = 2, cfdV32 = 3 };

  // Holds an empty document of the given version until a load replaces it.
  explicit TCFD(TVersion VersionDeCFD = TVersion::cfdV20);

  // True when the document parses, its root is Comprobante in the /cfd/2 or /cfd/3 namespace
  // and carries a version attribute.  Versions 2.0 and 2.2 must be in /cfd/2, 3.0 and 3.2 in
  // /cfd/3, and set Esquema(); any other version loads with Esquema() unchanged.  On false,
  // LastError() says why and Datos() is a null binding.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromString(const std::string& XMLString);

  cfdv2030::TXMLComprobante Datos() const { return datos_; }
  TVersion Esquema() const { return version_; }

 private:
  bool Vincula();

  cfdv2030::TXMLComprobante datos_;
  TVersion version_;
};

}  // namespace tz
