#!/usr/bin/env python3
"""The run-table reader and the binding list refuse tables that would generate wrong code."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import binding_list  # noqa: E402
import call_lists  # noqa: E402


class BindingTableTest(unittest.TestCase):
    def outputs(self, text):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, binding_list.TABLE)
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return binding_list.outputs(root)

    def test_registers_only_rows_with_a_native_in_table_order(self):
        files = self.outputs("run A.B\nx pending\ny NS::y void(int v)\nrun A.C/D\nz NS::z int()\n")
        source = files["Generated/ScriptBindingRegistration.cpp"]
        self.assertIn('ScriptingRegisterBinding("A.B::y", reinterpret_cast<const void*>(&NS::y));', source)
        self.assertNotIn('"A.B::x"', source)
        self.assertLess(source.index("Register_A_B__y();"), source.index("Register_A_C_D__z();"))
        self.assertIn('{"A.B::x", nullptr},', files["Generated/ScriptBindingTable.cpp"])
        signatures = files[binding_list.SIGNATURES]
        self.assertIn("using A_C_D__z = int();", signatures)
        self.assertIn("ScriptBindingTypes::A_B__y y;", signatures)

    def test_writes_an_inert_body_for_every_row_of_an_inert_run(self):
        files = self.outputs("inert A.B M/Inert.cpp\nrun A.B\nf NS::f void*(void* obj, int32_t index)\n"
                             "s NS::s ScriptingStringPtr(void* str)\nv NS::v void()\nrun A.C\ng NS::g int()\n")
        source = files["M/Inert.cpp"]
        self.assertIn("void* f(void*, int32_t)\n{\n    return {};\n}\n", source)
        self.assertIn('ScriptingStringPtr s(void*)\n{\n    return ScriptingStringNew("");\n}\n', source)
        self.assertIn("void v()\n{\n}\n", source)
        self.assertNotIn(" g(", source, "only the inert run's natives")

    def test_refuses_tables_that_would_generate_wrong_code(self):
        cases = {
            "a shared native": ("run A\nx N::f void()\ny N::f void()\n", "already implements"),
            "a repeated method": ("run A\nx pending\nx pending\n", "appears twice"),
            "a split run": ("run A\nx pending\nrun B\ny pending\nrun A\nz pending\n", "appears twice"),
            "a row outside a run": ("x pending\n", "before the first 'run'"),
            "no function type": ("run A\nx N::f int\n", "not a C++ function type"),
            "no target": ("run A\nx\n", "neither a target nor 'pending'"),
            "a bad native name": ("run A\nx N::1f void()\n", "not a C++ name"),
            "identifier clash": ("run A.B\nc pending\nrun A_B\nc pending\n", "gives the C++ name"),
            "an inert run with a pending row": ("inert A M.cpp\nrun A\nx pending\n", "no pending rows"),
            "an inert line naming no run": ("inert Z M.cpp\nrun A\nx N::x void()\n", "names no run"),
            "an unnamed inert parameter": ("inert A M.cpp\nrun A\nx N::x void(int)\n", "has no name"),
        }
        for what, (text, message) in cases.items():
            with self.subTest(what):
                with self.assertRaises(call_lists.TableError) as raised:
                    self.outputs(text)
                self.assertIn(message, str(raised.exception))
                self.assertIn("Bindings.txt:", str(raised.exception))


if __name__ == "__main__":
    unittest.main()
