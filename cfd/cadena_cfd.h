#pragma once
// The original string of a CFD 2.0 or 2.2: the string the issuer's seal was made from, which
// the printed form of these self-stamped documents carries.  The values of the document and of
// its complements, each after a "|", between "||" markers, in the field order of the tax
// authority's stylesheets for 2.0 and 2.2 (cadenaoriginal_2_0, cadenaoriginal_2_2), with the
// whitespace normalised like the stamp's string (NormalizaCadenaOriginal).
//
// Built field by field from the typed bindings: the document's (on a scratch copy, since
// reading creates the absent elements) and its complements', which are loaded into the
// document's complement objects on the way (as the Tiene… tests load them).
#include <string>

namespace tz {

class TCFD;

// The CFD original string of a 2.0 or 2.2 document; empty for 3.0 and 3.2, which print the
// stamp's string instead.  xml::Failure, naming the attribute and element, when an integer the
// string holds (anoAprobacion, the providers' noAutorizacion) is missing, empty or not a
// number, or when a complement cannot be read.
std::string CadenaOriginalCFD(TCFD& CFD);

}  // namespace tz
