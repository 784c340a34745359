#pragma once
// What the three document classes share: the owned XML document, reading a document from a
// file or from text into it, and the reason of the last failed load.
#include <string>
#include <string_view>

#include "binding/xml_node.h"

namespace tz {

class TDocumentoCFD {
 public:
  TDocumentoCFD(const TDocumentoCFD&) = delete;
  TDocumentoCFD& operator=(const TDocumentoCFD&) = delete;

  // Why the last LoadFromFile or LoadFromString returned false, naming the file (or "XML
  // text") and what is wrong; empty after a successful load.
  const std::string& LastError() const { return error_; }
  // What the user should know about how the last loaded file was read (a few bytes that are
  // not UTF-8, UTF-16 without a byte-order mark), naming the file; empty when nothing.
  const std::string& Aviso() const { return aviso_; }

  // The owned document, for complement detection and the report modules.
  xml::TXMLDocument& XMLDoc() { return xmlDoc_; }
  const xml::TXMLDocument& XMLDoc() const { return xmlDoc_; }

 protected:
  TDocumentoCFD() = default;
  ~TDocumentoCFD() = default;

  // Replaces the document with the empty document `xml` (constructors only).
  void CargaVacio(std::string_view xml);
  // Reads and parses a file (LeeArchivoTexto) or a text; false with LastError set on failure.
  bool CargaArchivo(const std::string& FileName);
  bool CargaTexto(std::string_view XMLString);
  // Records a failure of the current load and returns false.
  bool Falla(const std::string& why);
  // Does the serialised document carry `text`?  (The version test of the loads.)
  bool Contiene(std::string_view text) const { return xmlDoc_.XMLContains({text}); }
  // Version="..." text of the root, for messages.
  std::string VersionDeLaRaiz(std::string_view attribute);
  void Exito() { error_.clear(); }

 private:
  xml::TXMLDocument xmlDoc_;
  std::string origen_;  // file name or "XML text", for messages
  std::string error_;
  std::string aviso_;
};

// Schema location (namespace, a space, the schema's address) of an empty document.
std::string UbicacionDeEsquema(std::string_view nsPath, std::string_view xsdPath);

}  // namespace tz
