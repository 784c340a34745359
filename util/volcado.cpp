/*
 * Writes an indented text dump of an XML node tree, one line per node, each prefixed with one
 * "|\t" per depth level and ended by CRLF, with each element's attributes on lines one level
 * deeper. Dump builds the text and keeps a running size in UTF-16 code units. VolcadoXML walks the
 * tree depth-first in document order using an explicit stack, and once that size passes
 * kLimiteVolcadoXML it writes kLineaLimiteVolcadoXML instead of further nodes.
 */
#include "util/volcado.h"

#include <string_view>
#include <vector>

#include "util/utf.h"

namespace tz {
namespace {

// Node names as a DOM reports them, which is what the dump has always shown.
std::string nodeName(const pugi::xml_node& n) {
  switch (n.type()) {
    case pugi::node_document: return "#document";
    case pugi::node_pcdata: return "#text";
    case pugi::node_cdata: return "#cdata-section";
    case pugi::node_comment: return "#comment";
    case pugi::node_declaration: return "xml";
    // A doctype value is cut at its first blank or "[", so "html [ ... ]" gives "html".
    case pugi::node_doctype: {
      const std::string_view v = n.value();
      return std::string(v.substr(0, v.find_first_of(" \t\r\n[")));
    }
    default: return n.name();
  }
}

class Dump {
 public:
  void line(std::size_t level, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    for (std::size_t i = 0; i < level; ++i) out_ += "|\t";
    out_ += a;
    out_ += b;
    out_ += c;
    out_ += "\r\n";
    // Each "|\t" level adds two units and the CRLF adds two more, so the size matches the text
    // measured in UTF-16.
    units_ += 2 * level + utf16Length(a) + utf16Length(b) + utf16Length(c) + 2;
  }

  // The node's own line and its attributes' lines.
  void node(const pugi::xml_node& n, std::size_t level) {
    // Text nodes print their content without brackets; every other node prints its name in
    // brackets, and only elements add attribute lines.
    if (n.type() == pugi::node_pcdata) {
      line(level, n.value());
      return;
    }
    line(level, "[", nodeName(n), "]");
    if (n.type() != pugi::node_element) return;
    for (const auto& a : n.attributes()) line(level + 1, a.name(), "  =  ", a.value());
  }

  // The size is checked before each node, so the node that crosses the limit is still written
  // whole, with its attributes.
  bool full() const { return units_ > kLimiteVolcadoXML; }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  std::size_t units_ = 0;
};

}  // namespace

std::string VolcadoXML(const pugi::xml_node& root) {
  if (!root) return {};
  Dump dump;
  dump.node(root, 0);
  struct Frame {
    pugi::xml_node next;  // next child still to visit
    std::size_t level;    // level of that child
  };
  std::vector<Frame> stack{{root.first_child(), 1}};
  while (!stack.empty()) {
    auto& top = stack.back();
    if (!top.next) {
      stack.pop_back();
      continue;
    }
    // Once the dump is full, each frame that still has a child left is dropped with a limit line
    // of its own instead of being visited.
    if (dump.full()) {
      dump.line(0, kLineaLimiteVolcadoXML);
      stack.pop_back();
      continue;
    }
    const pugi::xml_node child = top.next;
    const std::size_t level = top.level;
    // top.next is advanced before push_back, because push_back may reallocate the vector and leave
    // top dangling.
    top.next = child.next_sibling();
    dump.node(child, level);
    // The frame is pushed after the node's own line, so children follow their parent and come
    // before its next sibling.
    stack.push_back({child.first_child(), level + 1});
  }
  return dump.take();
}

}  // namespace tz
