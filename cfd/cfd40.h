#pragma once
// CFDI 4.0 document.
#include <cstdint>
#include <string>

#include "binding/cfdv40.h"
#include "cfd/documento.h"

namespace tz {

class TCFD40 : public TDocumentoCFD {
 public:
  enum class TVersion : std::uint8_t { V40 = 0 };

  // Holds an empty 4.0 document until a load replaces it.
  explicit TCFD40(TVersion VersionDeCFD = TVersion::V40);

  // True when the document parses, carries Version="4.0" and its root is Comprobante in the
  // 4.0 namespace.  On false, LastError() says why and Datos() is a null binding.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromString(const std::string& XMLString);

  cfdv40::TXMLComprobante Datos() const { return datos_; }
  TVersion Esquema() const { return version_; }

 private:
  bool Vincula();

  cfdv40::TXMLComprobante datos_;
  TVersion version_;
};

}  // namespace tz
