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

PHYSICS2D_TABLE = """assembly Physics2D.dll
run Ns.Collision2D
class collision2D required
run Ns.RaycastHit2D
class raycastHit2D optional
"""

WEBREQUEST_TABLE = """assembly WebRequest.dll
invoker object Ns.Utils Resolve string:base string:location
run Ns.Operation
class operation required
run Ns.Utils
Resolve utilsResolve required
"""

AUDIO_TABLE = """assembly Audio.dll
invoker void Ns.Settings Changed bool:byDevice
run Ns.Settings
class settings optional
Changed settingsChanged optional
"""

TEXTRENDERING_TABLE = """assembly Text.dll
invoker void Ns.Font Rebuilt object:font
run Ns.Font
class font optional
Rebuilt fontRebuilt optional
run Ns.Vertex
class vertex optional pending
"""

PHYSICS_TABLE = """assembly Physics.dll
run Ns.Collision
class collision required
"""

UI_TABLE = """assembly UI.dll
run Ns.Canvas
class canvas optional
"""

IMGUI_TABLE = """assembly IMGUI.dll
run Ns.GUIUtility
class guiUtility optional pending
"""

INPUTLEGACY_TABLE = """assembly InputLegacy.dll
invoker void Ns.SendMouseEvents SetMouseMoved noslot
run Ns.SendMouseEvents
SetMouseMoved sendMouseEventsSetMouseMoved optional pending
"""

ANDROIDJNI_TABLE = """assembly AndroidJNI.dll
run A.Helper
class helper optional
"""
GAMECENTER_TABLE = """assembly GameCenter.dll
run G.Platform
class platform optional
"""
DIRECTOR_TABLE = """assembly Director.dll
invoker void Ns.Director Played this
run Ns.Director
class director optional
Played directorPlayed optional
"""

ANALYTICS_TABLE = """assembly Analytics.dll
invoker void Ns.SessionInfo Changed enum:state long:sessionId bool:changed
run Ns.SessionInfo
class sessionInfo optional
Changed sessionInfoChanged optional
"""

ASSETBUNDLE_TABLE = """assembly Bundles.dll
run Ns.Compression
class compression required
run Ns.CreateRequest
class createRequest required
"""

ANIMATION_TABLE = """assembly Animation.dll
run Ns.Behaviour
class behaviour required
"""

XR_TABLE = """assembly XR.dll
invoker void Ns.Descriptors Clear checked
run Ns.Descriptors
Clear descriptorsClear required
run Ns.Subsystem`1
class subsystem_1 optional
"""

PROXY_TABLE = """run Core.dll
Ns.Alpha 8
Ns.Outer/Inner 1
Ns.Object 8 field:CachedPtr=m_CachedPtr
Ns.Content 8 field:Text=m_Text field:Tooltip=m_Tooltip
"""


class ScriptTablesTest(unittest.TestCase):
    def outputs(self, module, table, text, others=None):
        with tempfile.TemporaryDirectory() as root:
            for relative, content in [(table, text)] + list((others or {}).items()):
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(content)
            return module.outputs(root)

    def others(self, module, table):
        """The tables of the list besides the one under test, so that every table of the list is there."""
        if module is proxy_list:
            tables = {unit.table: f"run {unit.name}.dll\nNs.{unit.name} 8\n" for unit in proxy_list.UNITS}
            tables.pop(table, None)
            return tables
        if module is not class_table_list:
            return {}
        tables = {class_table_list.CORE.path: CLASS_TABLE, class_table_list.PHYSICS2D.path: PHYSICS2D_TABLE,
                  class_table_list.WEBREQUEST.path: WEBREQUEST_TABLE,
                  class_table_list.AUDIO.path: AUDIO_TABLE,
                  class_table_list.TEXTRENDERING.path: TEXTRENDERING_TABLE,
                  class_table_list.PHYSICS.path: PHYSICS_TABLE,
                  class_table_list.UI.path: UI_TABLE,
                  class_table_list.IMGUI.path: IMGUI_TABLE,
                  class_table_list.INPUTLEGACY.path: INPUTLEGACY_TABLE,
                  class_table_list.DIRECTOR.path: DIRECTOR_TABLE,
                  class_table_list.ANALYTICS.path: ANALYTICS_TABLE,
                  class_table_list.ASSETBUNDLE.path: ASSETBUNDLE_TABLE,
                  class_table_list.ANDROIDJNI.path: ANDROIDJNI_TABLE,
                  class_table_list.GAMECENTER.path: GAMECENTER_TABLE,
                  class_table_list.ANIMATION.path: ANIMATION_TABLE,
                  class_table_list.XR.path: XR_TABLE}
        tables.pop(table, None)
        return tables

    def class_outputs(self, text, table=class_table_list.TABLE):
        return self.outputs(class_table_list, table, text, self.others(class_table_list, table))

    def refused(self, module, table, text):
        with self.assertRaises(call_lists.TableError) as caught:
            self.outputs(module, table, text, self.others(module, table))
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

    def test_a_module_table_gets_its_invokers_on_its_own_table(self):
        files = self.class_outputs(WEBREQUEST_TABLE, class_table_list.WEBREQUEST.path)
        header = files["Modules/QuarnWebRequest/Generated/QuarnWebRequestScriptingClasses.h"]
        self.assertIn("struct UtilsProxy", header)
        self.assertIn("static ScriptingObjectPtr Resolve(const char* base, const char* location, "
                      "ScriptingExceptionPtr* exception = nullptr);", header)
        source = files["Modules/QuarnWebRequest/Generated/QuarnWebRequestScriptingClasses.cpp"]
        self.assertIn("ScriptingMethodPtr method = GetQuarnWebRequestScriptingClasses()->utilsResolve;", source)

    def test_each_module_gets_its_own_table_accessor_and_rows(self):
        files = self.class_outputs(PHYSICS2D_TABLE, class_table_list.PHYSICS2D.path)
        header = files["Modules/Physics2D/Generated/Physics2DScriptingClasses.h"]
        self.assertIn("struct Physics2DScriptingClasses", header)
        self.assertIn("Physics2DScriptingClasses* GetPhysics2DScriptingClasses();", header)
        self.assertIn("void InitPhysics2DScriptingClasses();", header)
        self.assertIn("void CleanupPhysics2DScriptingClasses();", header)
        self.assertIn("2D physics module's script class table", header)
        source = files["Modules/Physics2D/Generated/Physics2DScriptingClasses.cpp"]
        self.assertIn('constexpr const char* kAssembly = "Physics2D.dll";', source)
        self.assertIn('table->collision2D = GetRequiredScriptingClass(kAssembly, "Ns", "Collision2D");', source)
        self.assertIn('table->raycastHit2D = GetOptionalScriptingClass(kAssembly, "Ns", "RaycastHit2D");', source)
        self.assertIn("RegisterScriptingClassesCallbacks(&InitPhysics2DScriptingClasses, &CleanupPhysics2DScriptingClasses);",
                      source)
        rows = files["Generated/Physics2DScriptingClassRows.h"]
        self.assertIn('{offsetof(Physics2DScriptingClasses, collision2D), "collision2D", "Ns", "Collision2D", nullptr, '
                      'false, false},', rows)
        # The core table is still written beside it, from its own file.
        self.assertIn("struct CoreScriptingClasses", files["Runtime/Scripting/Generated/CoreScriptingClasses.h"])
        self.assertNotIn("collision2D", files["Runtime/Scripting/Generated/CoreScriptingClasses.h"])

    def test_the_text_rendering_table_sits_with_its_module_and_passes_objects(self):
        files = self.class_outputs(TEXTRENDERING_TABLE, class_table_list.TEXTRENDERING.path)
        header = files["Modules/TextRendering/Generated/TextRenderingScriptingClasses.h"]
        self.assertIn("struct FontProxy", header)
        self.assertIn("static void Rebuilt(ScriptingObjectPtr font, ScriptingExceptionPtr* exception = nullptr);", header)
        source = files["Modules/TextRendering/Generated/TextRenderingScriptingClasses.cpp"]
        self.assertIn("invocation.AddObject(font);", source)
        self.assertIn('table->vertex = GetOptionalScriptingClass(kAssembly, "Ns", "Vertex"); // pending', source)

    def test_a_module_table_gets_its_invokers_on_its_types_proxies(self):
        files = self.class_outputs(AUDIO_TABLE, class_table_list.AUDIO.path)
        header = files["Modules/Audio/Generated/AudioScriptingClasses.h"]
        self.assertIn("struct SettingsProxy", header)
        self.assertIn("static void Changed(bool byDevice, ScriptingExceptionPtr* exception = nullptr);", header)
        source = files["Modules/Audio/Generated/AudioScriptingClasses.cpp"]
        self.assertIn("ScriptingMethodPtr method = GetAudioScriptingClasses()->settingsChanged;", source)
        self.assertIn("invocation.AddBoolean(byDevice);", source)
        self.assertNotIn("SettingsProxy", files["Runtime/Scripting/Generated/CoreScriptingClasses.h"])

    def test_an_invoker_passes_64_bit_integers(self):
        files = self.class_outputs(ANALYTICS_TABLE, class_table_list.ANALYTICS.path)
        header = files["Modules/QuarnAnalytics/Generated/QuarnAnalyticsScriptingClasses.h"]
        self.assertIn("static void Changed(int32_t state, int64_t sessionId, bool changed, "
                      "ScriptingExceptionPtr* exception = nullptr);", header)
        source = files["Modules/QuarnAnalytics/Generated/QuarnAnalyticsScriptingClasses.cpp"]
        self.assertIn("invocation.AddInt64(sessionId);", source)

    def test_the_asset_bundle_table_sits_with_its_module_and_its_rows_with_the_lists(self):
        files = self.class_outputs(ASSETBUNDLE_TABLE, class_table_list.ASSETBUNDLE.path)
        header = files["Modules/AssetBundle/Generated/AssetBundleScriptingClasses.h"]
        self.assertIn("ScriptingClassPtr createRequest;", header)
        self.assertIn("AssetBundleScriptingClasses* GetAssetBundleScriptingClasses();", header)
        source = files["Modules/AssetBundle/Generated/AssetBundleScriptingClasses.cpp"]
        self.assertIn('GetRequiredScriptingClass(kAssembly, "Ns", "Compression")', source)
        self.assertIn("Generated/AssetBundleScriptingClassRows.h", files)

    def test_a_checked_invoker_hands_a_null_slot_to_the_invocations_check(self):
        files = self.class_outputs(XR_TABLE, class_table_list.XR.path)
        source = files["Modules/XR/Generated/XRScriptingClasses.cpp"]
        body = source[source.index("void Scripting::Ns::DescriptorsProxy::Clear("):]
        self.assertIn("invocation.InvokeIfValid(ScriptingInvocationExceptionSlot(invocation, exception, &local));", body)
        self.assertNotIn("if (method == nullptr)", body)
        # The generic type is looked up by its name with the backtick suffix.
        self.assertIn('GetOptionalScriptingClass(kAssembly, "Ns", "Subsystem`1")', source)
        message = self.refused(class_table_list, class_table_list.XR.path,
                               XR_TABLE.replace("invoker void Ns.Descriptors Clear checked",
                                                "invoker bool Ns.Descriptors Clear checked"))
        self.assertIn("a checked invoker returns void", message)

    def test_refusals_name_the_table_they_come_from(self):
        text = PHYSICS2D_TABLE.replace("class raycastHit2D optional", "class collision2D optional")
        message = self.refused(class_table_list, class_table_list.PHYSICS2D.path, text)
        self.assertIn("slot collision2D is also row", message)
        self.assertIn(class_table_list.PHYSICS2D.path + ":", message)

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
        files = self.outputs(proxy_list, proxy_list.TABLE, PROXY_TABLE, self.others(proxy_list, proxy_list.TABLE))
        source = files["Runtime/Scripting/Generated/CoreScriptingProxies.cpp"]
        alpha = source.index('"::Scripting::Ns::AlphaProxy", "Core.dll", "Ns", "Alpha", 8')
        inner = source.index('"::Scripting::Ns::Outer::InnerProxy", "Core.dll", "", "Inner", 1')
        self.assertLess(alpha, inner)
        self.assertIn('ScriptingProxyField& Scripting::Ns::ObjectProxy::CachedPtr = Scripting::Ns::ObjectProxy::s_Fields[0];',
                      source)
        # The record walks a proxy's fields as one array: each name refers into it, in table order.
        self.assertIn('ScriptingProxyField Scripting::Ns::ContentProxy::s_Fields[2] = {\n'
                      '    {-1, "Text", nullptr, "m_Text"},\n    {-1, "Tooltip", nullptr, "m_Tooltip"},\n};', source)
        self.assertIn('ScriptingProxyField& Scripting::Ns::ContentProxy::Tooltip = Scripting::Ns::ContentProxy::s_Fields[1];',
                      source)
        self.assertIn('"Content", 8, Scripting::Ns::ContentProxy::s_Fields, 2}', source)

    def test_proxy_units_share_one_node_array_in_registration_order(self):
        files = self.outputs(proxy_list, proxy_list.TABLE, PROXY_TABLE, self.others(proxy_list, proxy_list.TABLE))
        first = 0
        for unit in proxy_list.UNITS:
            with self.subTest(unit=unit.name):
                source = files[f"Runtime/Scripting/Generated/{unit.name}.cpp"]
                self.assertIn(f"constexpr size_t kFirstNode = {first};", source)
                self.assertIn(f"void Register{unit.name}()", source)
                first += 4 if unit.table == proxy_list.TABLE else 1
        self.assertIn(f"constexpr size_t kScriptingProxyNodeCount = {first};",
                      files["Runtime/Scripting/Generated/ScriptingProxyNodes.h"])
        # The feature modules' four batches come ahead of the core unit.
        self.assertEqual([unit.name for unit in proxy_list.UNITS[:5]],
                         [f"FeatureScriptingProxies{n}" for n in range(1, 5)] + ["CoreScriptingProxies"])

    def test_proxies_refuse_a_name_that_another_unit_registers(self):
        others = self.others(proxy_list, proxy_list.TABLE)
        others[proxy_list.UNITS[-1].table] = "run Other.dll\nNs.Alpha 8\n"
        with self.assertRaises(call_lists.TableError) as caught:
            self.outputs(proxy_list, proxy_list.TABLE, PROXY_TABLE, others)
        self.assertIn("::Scripting::Ns::AlphaProxy is also " + proxy_list.TABLE, str(caught.exception))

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
