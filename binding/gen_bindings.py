#!/usr/bin/env python3
"""Generates the typed XML bindings of one schema module from its declaration file.

Usage: gen_bindings.py DECLARATIONS.txt OUTPUT_DIR
Writes OUTPUT_DIR/<module>.h and OUTPUT_DIR/<module>.cpp; the source includes the header
as "<last folder of OUTPUT_DIR>/<module>.h" (binding/cfdv40.h).

Declaration format (one statement per line; "#" starts a comment; blank lines ignored):

  module NAME               C++ namespace tz::NAME; also the file names NAME.h / NAME.cpp.
  naming path|type          How classes are named when an element line gives no class:
                              path  TXML + the element path joined with "_"
                                    (Comprobante/Conceptos/Concepto -> TXMLComprobante_Conceptos_Concepto)
                              type  every element line must name its class explicitly.
  bind FUNCTION TAG NSPATH  A bind function returning the typed root TAG (the element line
                            whose occurs is "root").  NSPATH is the namespace path after the
                            tax authority's base ("/cfd/4"), "*" for any namespace, or a
                            whole URI ("https://...") for a namespace outside that base.
                            Several bind lines may share one root.
  PATH[=CLASS] OCCURS [ATTRIBUTE ...]
                            One element.  PATH is the element path from the root; CLASS the
                            class name without the TXML prefix (T_Ubicacion -> TXMLT_Ubicacion).
                            OCCURS says how the parent reaches it:
                              root   the root element (exactly one)
                              one    a child accessor (created when absent)
                              list   a child repeated beside other content, held by a list
                                     object named CLASS + "List" (Count, Items(i), Add, Insert)
                              items  the repeated child of a collection: the parent becomes a
                                     collection (Count, <Tag>(i), Add, Insert) and may have no
                                     other child element
                            ATTRIBUTE is the attribute name as the schema spells it, with
                            ":int" for an integer attribute and "=Ident" to choose the C++
                            name.  Names that are not C++ identifiers are transliterated
                            (Año -> Anio, Antigüedad -> Antiguedad); the XML name stays.
                            Children are listed by the order of their lines.

An element without attributes or children (Complemento, Addenda) gets a class with only the
generic node operations: its content is foreign and reached through those.

The same class may serve several paths (cfdv2030's T_Ubicacion); its declarations must then
agree.  Readers and writers share the attribute's name: Total() reads, Total(text) writes.
"""

import os
import re
import sys

KEYWORDS = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq""".split())

# Members of the node layer's bases that an accessor must not hide.
RESERVED = set("""NodeName LocalName Prefix NamespaceURI Text XML HasChildNodes NextSibling
ParentNode ChildNodes AttributeNodes Attribute SetAttribute AddChild Matches dom document
IsElement ReadAttr ReadIntAttr WriteAttr Child CountItems ItemAt AddItem InsertItem Parent
Count Add Insert Items""".split())

TRANSLIT = {"á": "a", "é": "e", "í": "i", "ó": "o", "ú": "u", "ü": "u", "ñ": "ni",
            "Á": "A", "É": "E", "Í": "I", "Ó": "O", "Ú": "U", "Ü": "U", "Ñ": "Ni"}

IDENT = re.compile(r"^[A-Za-z_][A-Za-z0-9_]*$")


class DeclError(Exception):
    pass


def identifier(name, where):
    out = "".join(TRANSLIT.get(c, c) for c in name)
    if not IDENT.match(out):
        raise DeclError(f"{where}: no C++ name for {name!r}; write {name}=Identifier")
    return out


class Element:
    def __init__(self, path, cls, occurs, attrs, line):
        self.path, self.cls, self.occurs, self.attrs, self.line = path, cls, occurs, attrs, line
        self.tag = path.split("/")[-1]
        self.children = []

    @property
    def is_collection(self):
        return any(c.occurs == "items" for c in self.children)

    def signature(self):
        return (tuple(self.attrs), tuple((c.tag, c.cls, c.occurs) for c in self.children))


def is_uri(ns):
    return re.match(r"^[A-Za-z][A-Za-z0-9+.-]*://[^\s\"\\]+$", ns) is not None


def parse(path):
    module, naming, binds, elements = None, "path", [], {}
    order = []
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{no}"
            words = line.split()
            if words[0] == "module":
                module = words[1]
            elif words[0] == "naming":
                if words[1] not in ("path", "type"):
                    raise DeclError(f"{where}: naming is path or type")
                naming = words[1]
            elif words[0] == "bind":
                if len(words) != 4:
                    raise DeclError(f"{where}: bind FUNCTION TAG NSPATH")
                binds.append((words[1], words[2], words[3], where))
            else:
                if len(words) < 2:
                    raise DeclError(f"{where}: PATH OCCURS [ATTRIBUTE ...]")
                epath, _, cls = words[0].partition("=")
                occurs = words[1]
                if occurs not in ("root", "one", "list", "items"):
                    raise DeclError(f"{where}: occurs is root, one, list or items")
                if not cls:
                    if naming == "type":
                        raise DeclError(f"{where}: naming type needs PATH=CLASS")
                    cls = "_".join(identifier(p, where) for p in epath.split("/"))
                cls = "TXML" + identifier(cls, where)
                attrs = []
                for a in words[2:]:
                    xml_name, _, ident = a.partition("=")
                    xml_name, _, kind = xml_name.partition(":")
                    if kind not in ("", "int"):
                        raise DeclError(f"{where}: attribute kind is :int or nothing")
                    ident = ident or identifier(xml_name, where)
                    if not IDENT.match(ident) or ident in KEYWORDS or ident in RESERVED:
                        raise DeclError(f"{where}: {ident!r} cannot name an accessor")
                    attrs.append((xml_name, ident, kind == "int"))
                if epath in elements:
                    raise DeclError(f"{where}: {epath} declared twice")
                e = Element(epath, cls, occurs, attrs, where)
                elements[epath] = e
                order.append(e)
    if not module:
        raise DeclError(f"{path}: no module line")
    if module != os.path.splitext(os.path.basename(path))[0]:
        raise DeclError(f"{path}: the file must be named after its module {module!r}")
    roots = [e for e in order if e.occurs == "root"]
    if len(roots) != 1:
        raise DeclError(f"{path}: exactly one root element expected")
    for e in order:
        if e.occurs == "root":
            continue
        parent = e.path.rpartition("/")[0]
        if parent not in elements:
            raise DeclError(f"{e.line}: parent {parent} not declared before")
        elements[parent].children.append(e)
    for e in order:
        if e.is_collection and len(e.children) != 1:
            raise DeclError(f"{e.line}: a collection has its item child and nothing else")
        names = [a[1] for a in e.attrs] + [c.tag for c in e.children if c.occurs != "items"]
        if e.is_collection:
            names.append(identifier(e.children[0].tag, e.line))
        dup = {n for n in names if names.count(n) > 1}
        if dup:
            raise DeclError(f"{e.line}: accessor names clash: {sorted(dup)}")
        for c in e.children:
            if c.occurs != "items" and (identifier(c.tag, c.line) in KEYWORDS | RESERVED):
                raise DeclError(f"{c.line}: {c.tag!r} cannot name an accessor")
    for fn, tag, ns, where in binds:
        if tag != roots[0].tag:
            raise DeclError(f"{where}: bind names {tag}, the root is {roots[0].tag}")
        if ns != "*" and not ns.startswith("/") and not is_uri(ns):
            raise DeclError(f"{where}: the namespace is a path (/cfd/4), * or a whole URI")
    # One class, one definition.
    by_class = {}
    for e in order:
        other = by_class.setdefault(e.cls, e)
        if other is not e and other.signature() != e.signature():
            raise DeclError(f"{e.line}: class {e.cls} differs from its use at {other.line}")
    return module, binds, roots[0], by_class


def emit_class(e, out):
    base = "xml::TXMLNodeCollection" if e.is_collection else "xml::TXMLNode"
    w = out.append
    w(f"class {e.cls} : public {base} {{")
    w(" public:")
    w(f"  {e.cls}() = default;")
    w(f"  explicit {e.cls}(const xml::TXMLNode& n) : {base}(n) {{}}")
    for xml_name, ident, is_int in e.attrs:
        if is_int:
            w(f'  int {ident}() const {{ return ReadIntAttr("{xml_name}"); }}')
        else:
            w(f'  std::string {ident}() const {{ return ReadAttr("{xml_name}"); }}')
    for c in e.children:
        name = identifier(c.tag, c.line)
        if c.occurs == "one":
            w(f'  {c.cls} {name}() const {{ return {c.cls}(Child("{c.tag}")); }}')
        elif c.occurs == "list":
            w(f"  {c.cls}List {name}() const {{ return {c.cls}List(*this); }}")
        else:
            w(f'  {c.cls} {name}(int i) const {{ return {c.cls}(ItemAt("{c.tag}", i)); }}')
            w(f"  {c.cls} operator[](int i) const {{ return {name}(i); }}")
    for xml_name, ident, is_int in e.attrs:
        if is_int:
            w(f'  void {ident}(int v) const {{ WriteAttr("{xml_name}", std::to_string(v)); }}')
        else:
            w(f'  void {ident}(std::string_view v) const {{ WriteAttr("{xml_name}", v); }}')
    if e.is_collection:
        it = e.children[0]
        w(f'  int Count() const {{ return CountItems("{it.tag}"); }}')
        w(f'  {it.cls} Add() const {{ return {it.cls}(AddItem("{it.tag}")); }}')
        w(f'  {it.cls} Insert(int i) const {{ return {it.cls}(InsertItem("{it.tag}", i)); }}')
    w("};")
    w("")


def emit_list(item, out):
    w = out.append
    name = f"{item.cls}List"
    w(f"class {name} : public xml::TXMLList {{")
    w(" public:")
    w(f"  {name}() = default;")
    w(f"  explicit {name}(const xml::TXMLNode& parent) : xml::TXMLList(parent) {{}}")
    w(f'  {item.cls} Add() const {{ return {item.cls}(AddItem("{item.tag}")); }}')
    w(f'  {item.cls} Insert(int i) const {{ return {item.cls}(InsertItem("{item.tag}", i)); }}')
    w(f'  {item.cls} Items(int i) const {{ return {item.cls}(ItemAt("{item.tag}", i)); }}')
    w(f"  {item.cls} operator[](int i) const {{ return Items(i); }}")
    w(f'  int Count() const {{ return CountItems("{item.tag}"); }}')
    w("};")
    w("")


def generate(decl, outdir):
    module, binds, root, by_class = parse(decl)
    src = os.path.relpath(decl, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    head = [f"// Generated by binding/gen_bindings.py from {src}; do not edit.",
            "#pragma once",
            "#include <string>",
            "#include <string_view>",
            "",
            '#include "binding/xml_node.h"',
            "",
            f"namespace tz::{module} {{",
            ""]
    # Children before parents: accessors return their child classes by value.
    post, stack = [], [(root, False)]
    while stack:
        e, expanded = stack.pop()
        if expanded:
            post.append(e)
            continue
        stack.append((e, True))
        stack.extend((c, False) for c in reversed(e.children))
    done, lists = set(), set()
    for e in post:
        if e.cls not in done:
            emit_class(e, head)
            done.add(e.cls)
        if e.occurs == "list" and e.cls not in lists:
            emit_list(e, head)
            lists.add(e.cls)
    for fn, tag, ns, _ in binds:
        what = ("in any namespace" if ns == "*" else f"in the namespace {ns}" if is_uri(ns)
                else f"in the namespace path {ns}")
        head.append(f"// Binds the document's root {tag} {what}; raises xml::Failure when it does not match.")
        head.append(f"{root.cls} {fn}(xml::TXMLDocument& doc);")
    head += ["", f"}}  // namespace tz::{module}", ""]

    folder = os.path.basename(os.path.normpath(outdir))
    body = [f"// Generated by binding/gen_bindings.py from {src}; do not edit.",
            f'#include "{folder}/{module}.h"', "", f"namespace tz::{module} {{", ""]
    for fn, tag, ns, _ in binds:
        body.append(f"{root.cls} {fn}(xml::TXMLDocument& doc) {{")
        if ns == "*":
            body.append(f'  return {root.cls}(doc.BindRoot("{tag}", {{}}));')
        elif is_uri(ns):
            body.append(f'  return {root.cls}(doc.BindRoot("{tag}", "{ns}"));')
        else:
            body.append(f'  static const std::string ns = xml::SatNamespace("{ns}");')
            body.append(f'  return {root.cls}(doc.BindRoot("{tag}", ns));')
        body.append("}")
        body.append("")
    body += [f"}}  // namespace tz::{module}", ""]

    os.makedirs(outdir, exist_ok=True)
    for name, lines in ((f"{module}.h", head), (f"{module}.cpp", body)):
        text = "\n".join(lines)
        target = os.path.join(outdir, name)
        # Leave an unchanged file alone so that nothing recompiles needlessly.
        if os.path.exists(target) and open(target, encoding="utf-8").read() == text:
            os.utime(target)
            continue
        with open(target, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    try:
        generate(sys.argv[1], sys.argv[2])
    except DeclError as e:
        sys.stderr.write(f"gen_bindings: {e}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
