#!/usr/bin/env python3
"""Checks of the script class table and proxy lists: what they accept, what they refuse and name."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

import call_lists  # noqa: E402
import class_table_list  # noqa: E402
import proxy_list  # noqa: E402

CLASS_TABLE = """assembly Core.dll
invoker bool Ns.Thing Ask bool:flag
invoker bool Ns.Thing Tick this refbool:flag
run Ns.Alpha
class alpha required
run Ns.Outer/Inner
class outerInner optional pending
run Ns.Thing
class thing required
Ask thingAsk required
Tick thingTick optional pending
"""

PROXY_TABLE = """run Core.dll
Ns.Alpha 8
Ns.Outer/Inner 1
Ns.Object 8 field:CachedPtr=m_CachedPtr
"""


class ScriptTablesTest(unittest.TestCase):
    def outputs(self, module, table, text):
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, table)
            os.makedirs(os.path.dirname(path))
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            return module.outputs(root)

    def class_outputs(self, text):
        return self.outputs(class_table_list, class_table_list.TABLE, text)

    def refused(self, module, table, text):
        with self.assertRaises(call_lists.TableError) as caught:
            self.outputs(module, table, text)
        return str(caught.exception)

    def test_slots_follow_the_table_and_pending_rows_are_looked_up_silently(self):
        files = self.class_outputs(CLASS_TABLE)
        header = files["Runtime/Scripting/Generated/CoreScriptingClasses.h"]
        self.assertLess(header.index("alpha;"), header.index("outerInner;"))
        self.assertLess(header.index("outerInner;"), header.index("thingAsk;"))
        source = files["Runtime/Scripting/Generated/CoreScriptingClasses.cpp"]
        self.assertIn('table->alpha = GetRequiredScriptingClass(kAssembly, "Ns", "Alpha");', source)
        self.assertIn('table->outerInner = GetOptionalScriptingClass(kAssembly, "Ns", "Outer/Inner"); // pending', source)
        self.assertIn('table->thingAsk = GetRequiredScriptingMethod(kAssembly, "Ns", "Thing", "Ask");', source)
        self.assertIn("struct ThingProxy", header)
        self.assertIn("static bool Tick(ScriptingObjectPtr target, bool& flag, ScriptingExceptionPtr* exception = nullptr);",
                      header)
        self.assertIn("flag = invocation.GetBooleanValue(0);", source)

    def test_refuses_runs_out_of_slot_order(self):
        text = CLASS_TABLE.replace("run Ns.Alpha\nclass alpha required\n", "") + "run Ns.Alpha\nclass alpha required\n"
        message = self.refused(class_table_list, class_table_list.TABLE, text)
        self.assertIn("out of slot order", message)

    def test_refuses_bad_rows_naming_the_line(self):
        cases = [
            ("class alpha required", "class alpha mandatory", "expected 'required' or 'optional'"),
            ("class thing required", "class alpha required", "slot alpha is also row"),
            ("Ask thingAsk required", "Ask thingAsk required\nclass late required", "'class' appears twice"),
            ("invoker bool Ns.Thing Ask bool:flag", "invoker bool Ns.Thing Missing", "no method row Missing"),
            ("invoker bool Ns.Thing Ask bool:flag", "invoker bool Ns.Thing Ask double:flag", "is not FORM:NAME"),
        ]
        for old, new, expected in cases:
            with self.subTest(new=new):
                message = self.refused(class_table_list, class_table_list.TABLE, CLASS_TABLE.replace(old, new))
                self.assertIn(expected, message)
                self.assertIn(class_table_list.TABLE + ":", message)

    def test_proxies_keep_the_table_order_and_look_nested_types_up_by_bare_name(self):
        files = self.outputs(proxy_list, proxy_list.TABLE, PROXY_TABLE)
        source = files["Runtime/Scripting/Generated/CoreScriptingProxies.cpp"]
        alpha = source.index('"::Scripting::Ns::AlphaProxy", "Core.dll", "Ns", "Alpha", 8')
        inner = source.index('"::Scripting::Ns::Outer::InnerProxy", "Core.dll", "", "Inner", 1')
        self.assertLess(alpha, inner)
        self.assertIn('ScriptingProxyField Scripting::Ns::ObjectProxy::CachedPtr = {-1, "CachedPtr", nullptr, "m_CachedPtr"};',
                      source)

    def test_proxies_refuse_bad_rows(self):
        cases = [("Ns.Alpha 8", "Ns.Alpha eight", "expected 'TYPE SIZE'"),
                 ("Ns.Alpha 8", "Alpha 8", "is not NAMESPACE.CLASS"),
                 ("field:CachedPtr=m_CachedPtr", "field:CachedPtr", "is not field:NAME=FIELD")]
        for old, new, expected in cases:
            with self.subTest(new=new):
                message = self.refused(proxy_list, proxy_list.TABLE, PROXY_TABLE.replace(old, new))
                self.assertIn(expected, message)


if __name__ == "__main__":
    unittest.main()
