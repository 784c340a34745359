#pragma once
// CFDI 3.3 document.
#include <cstdint>
#include <string>

#include "binding/cfdv33.h"
#include "cfd/documento.h"

namespace tz {

class TCFD33 : public TDocumentoCFD {
 public:
  enum class TVersion : std::uint8_t { V33 = 0 };

  // Holds an empty 3.3 document until a load replaces it.
  explicit TCFD33(TVersion VersionDeCFD = TVersion::V33);

  // True when the document parses, carries Version="3.3" and its root is Comprobante in the
  // 3.3 namespace.  On false, LastError() says why and Datos() is a null binding.
  bool LoadFromFile(const std::string& FileName);
  bool LoadFromString(const std::string& XMLString);

  cfdv33::TXMLComprobante Datos() const { return datos_; }
  TVersion Esquema() const { return version_; }

 private:
  bool Vincula();

  cfdv33::TXMLComprobante datos_;
  TVersion version_;
};

}  // namespace tz
