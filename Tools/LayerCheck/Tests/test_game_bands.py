#!/usr/bin/env python3
"""The layer check's bands of areas and its one-class-one-name rule, on small game trees made here."""
import os
import sys
import unittest
from unittest import mock

sys.path.insert(0, os.path.dirname(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import game_bands  # noqa: E402
import test_check_layers  # noqa: E402

# Two bands: base (Data, Rules) below objects (Bridge, Editor); Module.h sits at the top.
FILES = ["Game/Module.h", "Game/Data/a.h", "Game/Rules/r.h", "Game/Bridge/b.h", "Game/Editor/e.h"]
BANDS = "base: Data Rules objects: Bridge Editor"


class GameBandTests(unittest.TestCase):
    make_tree = test_check_layers.LayerCheckTests.make_tree
    run_check = test_check_layers.LayerCheckTests.run_check
    area_table = staticmethod(test_check_layers.LayerCheckTests.area_table)

    def band_check(self, includes, bands=BANDS, headers=None, upward=None, shared=None):
        """The game's files, each including what includes names (headers: more files and their text), with
        the bands line of bands and the listed upward includes of upward."""
        files = {name: "#pragma once\n" + "".join(f'#include "{i}"\n' for i in includes.get(name, []))
                 for name in FILES}
        files.update(headers or {})
        areas = [word for word in bands.split() if not word.endswith(":")]
        files["Game/README.md"] = self.area_table(f"`{area}/`" for area in areas)
        owned = sorted(name for name in files if name.endswith(".h"))
        root = self.make_tree(files, [("QuarnGame", owned)], {"QuarnGame": ["Game"]}, areas={"QuarnGame": areas})
        with open(os.path.join(root, "layers.txt"), "a") as f:
            f.write(f"bands QuarnGame {bands}\n")
        with mock.patch.dict(game_bands.UPWARD, upward or {}, clear=True), \
                mock.patch.dict(game_bands.SHARED_HEADERS, shared or {}, clear=True):
            return self.run_check(root)

    def test_an_area_includes_its_own_band_and_lower_bands_only(self):
        upward = {("Game/Data/a.h", "Game/Editor/e.h"): "the reason it stays"}
        cases = [
            # Inside a band either way round, and down from a higher band.
            ({"Game/Rules/r.h": ["Game/Data/a.h"], "Game/Bridge/b.h": ["Game/Editor/e.h", "Game/Rules/r.h"]},
             {}, 0, ""),
            ({"Game/Data/a.h": ["Game/Rules/r.h"], "Game/Editor/e.h": ["Game/Bridge/b.h", "Game/Data/a.h"]},
             {}, 0, ""),
            ({"Game/Rules/r.h": ["Game/Bridge/b.h"]}, {}, 1,
             "Game/Rules/r.h:2: area Rules (band base) includes Game/Bridge/b.h of area Bridge, in the higher "
             "band objects"),
            # The files at the top sit above every band.
            ({"Game/Editor/e.h": ["Game/Module.h"]}, {}, 1, "includes Game/Module.h of area (top), in the higher "
             "band top"),
            # A listed upward include passes; a listed one no file makes fails.
            ({"Game/Data/a.h": ["Game/Editor/e.h"]}, upward, 0, ""),
            ({}, upward, 1, "the upward include Game/Data/a.h -> Game/Editor/e.h is listed but not made"),
        ]
        for includes, listed, expected, text in cases:
            with self.subTest(includes=includes, listed=listed):
                status, out = self.band_check(includes, upward=listed)
                self.assertEqual(status, expected, out)
                self.assertIn(text, out)

    def test_an_area_outside_every_band_fails(self):
        status, out = self.band_check({}, bands="Data base: Rules objects: Bridge Editor")
        self.assertEqual(status, 1, out)
        self.assertIn("QuarnGame's area Data lies in no band", out)

    def test_two_classes_of_one_name_fail(self):
        twin = {"Game/Data/twin.h": "#pragma once\nnamespace Game::Data\n{\nclass Twin final : public Base\n{\n};\n}\n",
                "Game/Bridge/twin.h": "#pragma once\nnamespace Game\n{\nstruct Twin\n{\n};\n}\n"}
        status, out = self.band_check({}, headers=twin)
        self.assertEqual(status, 1, out)
        self.assertIn("class Twin is defined twice or more (Game/Bridge/twin.h:4, Game/Data/twin.h:4): one class, "
                      "one name", out)
        # Declarations, nested classes and test helpers name nothing twice.
        others = {"Game/Data/twin.h": "#pragma once\nclass Twin;\nclass Outer\n{\n    struct Twin\n    {\n    };\n};\n",
                  "Game/Bridge/twin.h": "#pragma once\nstruct Twin\n{\n};\n",
                  "Game/Bridge/Tests/Twin.h": "#pragma once\nstruct Twin\n{\n};\n"}
        status, out = self.band_check({}, headers=others)
        self.assertEqual(status, 0, out)

    def test_a_header_declares_one_public_class_unless_listed(self):
        two = "#pragma once\nnamespace Game\n{\nclass First final : public Base\n{\n};\n\nclass Second\n{\n};\n}\n"
        three = two[:-2] + "\nclass Third\n{\n};\n}\n"
        # A class with its value types, enums, declarations and nested classes is one public class.
        one = ("#pragma once\nclass Other;\nenum class Kind\n{\n    A,\n};\nstruct Record\n{\n};\n"
               "class Only\n{\n    class Inner\n    {\n    };\n};\n")
        listed = {"Game/Data/bag.h": (2, "a bag")}
        cases = [
            ({"Game/Data/bag.h": one}, {}, 0, ""),
            ({"Game/Data/bag.h": two}, {}, 1,
             "Game/Data/bag.h declares 2 public classes (First, Second): a header declares one public class"),
            ({"Game/Data/bag.h": two}, listed, 0, ""),
            # A class behind its attribute markers counts as well.
            ({"Game/Data/bag.h": one + "class SCRIPT_ATTR(Serializable) SCRIPT_ATTR(Named(\"x\")) Record final\n"
                                 "{\n};\n"}, {}, 1, "Game/Data/bag.h declares 2 public classes (Only, Record)"),
            # The list only shrinks: a listed header that grows fails, and so does one that shrank or split.
            ({"Game/Data/bag.h": three}, listed, 1,
             "Game/Data/bag.h declares 3 public classes, more than the 2 its entry"),
            ({"Game/Data/bag.h": three}, {"Game/Data/bag.h": (4, "a bag")}, 1,
             "Game/Data/bag.h declares 3 public classes: lower its entry in SHARED_HEADERS from 4"),
            ({"Game/Data/bag.h": one}, listed, 1,
             "Game/Data/bag.h declares one public class at most: remove its entry"),
            ({}, listed, 1, "Game/Data/bag.h is listed in SHARED_HEADERS but is no header of the library"),
            # Tests' helpers are no part of the rule.
            ({"Game/Data/Tests/helpers.h": two}, {}, 0, ""),
        ]
        for headers, shared, expected, text in cases:
            with self.subTest(headers=sorted(headers), shared=shared):
                status, out = self.band_check({}, headers=headers, shared=shared)
                self.assertEqual(status, expected, out)
                self.assertIn(text, out)


if __name__ == "__main__":
    unittest.main()
