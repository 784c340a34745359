#!/usr/bin/env python3
"""Declaration mistakes the binding generator must refuse, and the shapes it must produce."""
import os
import subprocess
import sys
import tempfile
import unittest

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "binding", "gen_bindings.py")


def run(module, text, source=False):
    with tempfile.TemporaryDirectory() as d:
        decl = os.path.join(d, module + ".txt")
        with open(decl, "w", encoding="utf-8") as f:
            f.write(text)
        r = subprocess.run([sys.executable, GEN, decl, os.path.join(d, "out")], capture_output=True, text=True)
        header = os.path.join(d, "out", module + (".cpp" if source else ".h"))
        if not os.path.exists(header):
            return r, ""
        with open(header, encoding="utf-8") as f:
            return r, f.read()


class Refuses(unittest.TestCase):
    CASES = {
        "file named after another module": ("x", "module y\nbind G R /r\nR root a\n", "named after its module"),
        "two roots": ("m", "module m\nR root\nS root\n", "exactly one root"),
        "undeclared parent": ("m", "module m\nR root\nR/A/B one\n", "not declared before"),
        "collection with other children": ("m", "module m\nR root\nR/I items\nR/O one\n", "collection"),
        "attribute and child share a name": ("m", "module m\nR root Emisor\nR/Emisor one\n", "clash"),
        "accessor hides a base member": ("m", "module m\nR root Text\n", "cannot name an accessor"),
        "keyword": ("m", "module m\nR root class\n", "cannot name an accessor"),
        "unnameable attribute": ("m", "module m\nR root a-b\n", "no C++ name"),
        "one class, two shapes": ("m", "module m\nnaming type\nR=R root\nR/A=T one x\nR/B=T one y\n", "differs"),
        "bind of another root": ("m", "module m\nbind G S /s\nR root\n", "the root is R"),
        "namespace neither path nor URI": ("m", "module m\nbind G R sat.gob.mx/r\nR root\n", "a path"),
    }

    def test_cases(self):
        for name, (module, text, message) in self.CASES.items():
            with self.subTest(name):
                r, _ = run(module, text)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(message, r.stderr)


class Generates(unittest.TestCase):
    def test_shapes(self):
        r, h = run("m", "module m\nbind GetR R /r\nbind GetAny R *\n"
                        "R root Año noX:int\nR/L list v\nR/C one\nR/C/I items w\n")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('std::string Anio() const { return ReadAttr("Año"); }', h)
        self.assertIn('int noX() const { return ReadIntAttr("noX"); }', h)
        self.assertIn("class TXMLR_LList : public xml::TXMLList", h)
        self.assertIn("class TXMLR_C : public xml::TXMLNodeCollection", h)
        self.assertIn("TXMLR_C_I I(int i) const", h)
        self.assertIn("TXMLR GetAny(xml::TXMLDocument& doc);", h)
        # children are declared before the classes that return them
        self.assertLess(h.index("class TXMLR_C_I "), h.index("class TXMLR_C "))
        self.assertLess(h.index("class TXMLR_LList "), h.index("class TXMLR "))


    def test_namespaces(self):
        r, cpp = run("m", "module m\nbind GetSat R /r\nbind GetAny R *\nbind GetOurs R https://example.mx/r\nR root\n",
                     source=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn('#include "out/m.h"', cpp)  # the output folder names the include
        self.assertIn('xml::SatNamespace("/r")', cpp)
        self.assertIn('doc.BindRoot("R", {})', cpp)
        self.assertIn('doc.BindRoot("R", "https://example.mx/r")', cpp)


if __name__ == "__main__":
    unittest.main()
