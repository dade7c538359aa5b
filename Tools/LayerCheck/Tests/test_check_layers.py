#!/usr/bin/env python3
"""The layer check on small trees made here: what it accepts and what it refuses."""
import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_layers  # noqa: E402


class LayerCheckTests(unittest.TestCase):
    def make_tree(self, files, layers, readme=None):
        root = tempfile.mkdtemp()
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        with open(os.path.join(root, "layers.txt"), "w") as f:
            f.write("# rank library files...\n")
            for rank, (library, owned) in enumerate(layers, 1):
                f.write(f"{rank} {library} {' '.join(owned)}\n")
        if readme is not None:
            with open(os.path.join(root, "README.md"), "w") as f:
                f.write(readme)
        return root

    def run_check(self, root, readme=False):
        args = ["--layers", os.path.join(root, "layers.txt"), "--root", root]
        if readme:
            args += ["--readme", os.path.join(root, "README.md")]
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layers.main(args)
        return status, out.getvalue()

    LAYERS = [("QuarnLow", ["Low/a.h", "Low/a.cpp"]), ("QuarnHigh", ["High/b.h", "High/b.cpp"])]

    def test_downward_and_same_library_includes_pass(self):
        root = self.make_tree({
            "Low/a.h": "#pragma once\n#include <vector>\n",
            "Low/a.cpp": '#include "Low/a.h"\n',
            "High/b.h": '#pragma once\n#include "Low/a.h"\n',
            "High/b.cpp": '#include "High/b.h"\n#include "Low/a.h"\n',
        }, self.LAYERS)
        status, out = self.run_check(root)
        self.assertEqual(status, 0, out)

    def test_upward_include_fails_naming_file_line_and_libraries(self):
        root = self.make_tree({
            "Low/a.h": "#pragma once\n",
            "Low/a.cpp": '#include "Low/a.h"\n  #  include "High/b.h"\n',
            "High/b.h": "#pragma once\n",
            "High/b.cpp": '#include "High/b.h"\n',
        }, self.LAYERS)
        status, out = self.run_check(root)
        self.assertEqual(status, 1)
        self.assertIn("Low/a.cpp:2: QuarnLow (layer 1) includes High/b.h of QuarnHigh (layer 2)", out)

    def test_library_including_test_code_fails(self):
        root = self.make_tree({
            "Low/a.h": "#pragma once\n",
            "Low/a.cpp": '#include "Low/Tests/Support.h"\n',
            "Low/Tests/Support.h": "#pragma once\n",
            "High/b.h": "#pragma once\n",
            "High/b.cpp": '#include "Low/a.h"\n',
        }, self.LAYERS)
        status, out = self.run_check(root)
        self.assertEqual(status, 1)
        self.assertIn("Low/a.cpp:1: QuarnLow includes Low/Tests/Support.h, which belongs to no library", out)

    def test_graphics_api_headers_only_in_the_api_devices_and_stand_ins(self):
        layers = [("QuarnStandIn", ["StandIns/GLES/ctx.cpp"]),
                  ("QuarnGfxDeviceGLES", ["Runtime/GfxDevice/opengles/dev.cpp"]),
                  ("QuarnGfxDevice", ["Runtime/GfxDevice/GfxDevice.cpp"]),
                  ("QuarnHigh", ["High/b.cpp"])]
        allowed = {
            "StandIns/GLES/ctx.cpp": "#include <EGL/egl.h>\n",
            "Runtime/GfxDevice/opengles/dev.cpp": "#include <GLES3/gl3.h>\n",
            "Runtime/GfxDevice/GfxDevice.cpp": "#include <vector>\n",
            "High/b.cpp": "#include <cstdint>\n",
            "High/Tests/bTests.cpp": "#include <GLES3/gl3.h>\n",  # tests may
        }
        cases = [
            ("none outside", {}, 0, None),
            ("GLES in a library", {"High/b.cpp": "#include <cstdint>\n#  include <GLES3/gl3.h>\n"}, 1,
             "High/b.cpp:2: QuarnHigh includes the graphics-API header GLES3/gl3.h"),
            ("EGL in the device base", {"Runtime/GfxDevice/GfxDevice.cpp": "#include <EGL/egl.h>\n"}, 1,
             "Runtime/GfxDevice/GfxDevice.cpp:1: QuarnGfxDevice includes the graphics-API header EGL/egl.h"),
            ("the Metal stand-in quoted", {"High/b.cpp": '#include "StandIns/Metal/MTLDevice.h"\n'}, 1,
             "High/b.cpp:1: QuarnHigh includes the graphics-API header StandIns/Metal/MTLDevice.h"),
        ]
        for name, planted, expected, message in cases:
            with self.subTest(name):
                files = dict(allowed)
                files.update(planted)
                root = self.make_tree(files, layers)
                status, out = self.run_check(root)
                self.assertEqual(status, expected, out)
                if message:
                    self.assertIn(message, out)

    def test_readme_table_must_list_the_build_order(self):
        files = {"Low/a.h": "", "Low/a.cpp": "", "High/b.h": "", "High/b.cpp": ""}
        cases = [
            ("| 1 | `QuarnLow` | x |\n| 2 | `QuarnHigh` | y |\n", 0),
            ("| 1 | `QuarnHigh` | y |\n| 2 | `QuarnLow` | x |\n", 1),
            ("| 1 | `QuarnLow` | x |\n", 1),
        ]
        for readme, expected in cases:
            with self.subTest(readme=readme):
                root = self.make_tree(files, self.LAYERS, readme)
                status, out = self.run_check(root, readme=True)
                self.assertEqual(status, expected, out)


if __name__ == "__main__":
    unittest.main()
