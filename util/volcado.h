#pragma once
// Indented text dump of an XML subtree, printed when a document carries an addenda.
#include <cstddef>
#include <string>

#include <pugixml.hpp>

namespace tz {

// The dump grows no further once it is longer than this many characters (UTF-16 code
// units): it is handed to the report engine as a single parameter.
inline constexpr std::size_t kLimiteVolcadoXML = 100000;

// The line written in place of the children skipped at the limit.
inline constexpr const char* kLineaLimiteVolcadoXML =
    "(el XML tiene mas informacion de la que este programa puede procesar)";

// One line per node, ended by CR LF, indented by "|" TAB once per level (the node
// itself is level 0): an element as "[" + qualified name + "]", followed by one line per
// attribute one level deeper, "name  =  value"; a text node as its text; comments, CDATA
// sections and other nodes as "[#comment]", "[#cdata-section]", "[" + target + "]".
// Before each child, once the dump is longer than kLimiteVolcadoXML, the limit line is
// written instead and the remaining children of that node are skipped; each enclosing
// node that still has children left writes the limit line once more.  The walk uses no
// recursion, so any depth of nesting is safe.  A null node gives an empty text.
std::string VolcadoXML(const pugi::xml_node& node);

}  // namespace tz
