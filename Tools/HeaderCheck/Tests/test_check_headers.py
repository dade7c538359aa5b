#!/usr/bin/env python3
"""The header check on small trees made here: what it refuses, and that the precompiled sets of
system headers hide nothing a file does not include itself."""
import contextlib
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the repository
sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_headers  # noqa: E402
import checked_record  # noqa: E402

USES_GMOCK = "struct Mock { MOCK_METHOD(int, Get, ()); };\nTEST(Case, Mocked) { testing::NiceMock<Mock> m; }\n"


class HeaderCheckTests(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One cache for every case, so each set of system headers precompiles once (a file that
        # failed is never remembered, and a file that passed would pass again).
        cls.cache = tempfile.mkdtemp()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.cache)

    def new_folder(self):
        """A temporary folder, removed after the test."""
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        return folder

    @staticmethod
    def git(root, *args):
        """Runs git in the tree at `root` as a fixed user; returns its output."""
        return subprocess.run(["git", "-C", root, "-c", "user.name=check", "-c", "user.email=check@example.org", *args],
                              check=True, capture_output=True, text=True).stdout

    def check(self, files, root=None, options=(), cache=None):
        """Runs the check over a tree of these files (written over `root` when given, else into a
        new tree) with these command-line options and cache (the shared one unless given); returns
        (status, output)."""
        cache = cache or self.cache
        if root is None:
            root = tempfile.mkdtemp()
            self.addCleanup(shutil.rmtree, root)
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        out = io.StringIO()
        os.environ["QUARN_CHECK_CACHE"] = cache
        with contextlib.redirect_stdout(out):
            status = check_headers.main(["--root", root, "--jobs", "2", *options])
        return status, out.getvalue()

    def test_files_that_lean_on_an_include_they_lack_fail_when_alone(self):
        cases = [
            ("header", {"Lib/Uses.h": "#pragma once\ninline std::vector<int> v;\n"}, "Lib/Uses.h"),
            ("source", {"Lib/Uses.cpp": "std::vector<int> v;\n"}, "Lib/Uses.cpp"),
            # A precompiled set with gtest must not bring gmock with it.
            ("test without gmock", {"Lib/Tests/T.cpp": "#include <gtest/gtest.h>\n" + USES_GMOCK},
             "Lib/Tests/T.cpp"),
        ]
        for name, files, failing in cases:
            with self.subTest(name):
                status, output = self.check({"Lib/Fine.h": "#pragma once\n#include <vector>\n", **files})
                self.assertEqual(status, 1)
                self.assertIn(f"{failing}: does not compile on its own", output)
                self.assertNotIn("Lib/Fine.h:", output)

    def test_an_edit_to_a_header_found_beside_its_includer_is_checked_again(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        user = {"Lib/User.h": '#pragma once\n#include "Helper.h"\ninline Ints v;\n'}
        status, output = self.check({**user, "Lib/Helper.h": "#pragma once\n#include <vector>\nusing Ints = std::vector<int>;\n"},
                                    root=root)
        self.assertEqual(status, 0, output)
        # The helper still compiles alone; the includer no longer does, and its remembered pass
        # must not hide that.
        status, output = self.check({"Lib/Helper.h": "#pragma once\nusing Count = int;\n"}, root=root)
        self.assertEqual(status, 1)
        self.assertIn("Lib/User.h: does not compile on its own", output)

    def precompiled_sets(self):
        """The header sets precompiled in the cache, each as a sorted list."""
        sets = []
        for folder, _, names in os.walk(self.cache):
            for name in names:
                if name.endswith(".h") and name + ".gch" in names:
                    with open(os.path.join(folder, name)) as f:
                        sets.append(sorted(line[len("#include <"):-2] for line in f))
        return sets

    def test_files_sharing_system_headers_compile_over_one_precompiled_set(self):
        status, output = self.check({
            **{f"Lib/Tests/Mocked{n}.cpp": "#include <vector>\n#include <gmock/gmock.h>\n" + USES_GMOCK for n in range(4)},
            **{f"Lib/Tests/Plain{n}.cpp": f'#include <gtest/gtest.h>\nTEST(Case, Plain{n}) {{ EXPECT_EQ(1, 1); }}\n'
               for n in range(4)},
        })
        self.assertEqual(status, 0, output)
        self.assertIn(["gmock/gmock.h", "vector"], self.precompiled_sets())

    def test_a_precompiled_set_hides_no_include_a_file_lacks(self):
        # Enough files share <regex> with <list> and <string> (which do not bring it) that their set
        # is precompiled; each faulty file reaches all three, so only the walk keeps it plain.
        shared = {f"Lib/Shared{n}.cpp": f"#include <string>\n#include <list>\n#include <regex>\nint f{n}();\n"
                  for n in range(8)}
        cases = [
            # Code before the include that brings what it uses.
            ("use before include",
             {"Lib/Late.cpp": "#include <string>\n#include <list>\nstd::regex r;\n#include <regex>\n"},
             "Lib/Late.cpp"),
            # A header that leans on what a later include of its includer brings.
            ("header before the include it leans on",
             {"Lib/Leans.h": "#pragma once\n#include <string>\n#include <list>\ninline std::regex r;\n",
              "Lib/Includer.cpp": '#include "Lib/Leans.h"\n#include <regex>\n'}, "Lib/Leans.h"),
            # A macro that breaks a system header read after it.
            ("macro before a system header",
             {"Lib/Macro.cpp": "#include <string>\n#include <list>\n#define regex_traits 0\n#include <regex>\n"},
             "Lib/Macro.cpp"),
        ]
        for name, files, failing in cases:
            with self.subTest(name):
                status, output = self.check({**shared, **files})
                self.assertEqual(status, 1)
                self.assertIn(f"{failing}: does not compile on its own", output)
                self.assertNotIn("Lib/Shared0.cpp:", output)
                self.assertIn(["list", "regex", "string"], self.precompiled_sets())

    def test_a_set_holding_repository_headers_hides_no_include_and_follows_their_edits(self):
        # Enough files share Lib/Base.h (long enough to be worth reading precompiled) with <string>
        # that a set holds both.
        shared = {f"Lib/Shared{n}.cpp": f'#include <string>\n#include "Lib/Base.h"\nint f{n}();\n' for n in range(16)}
        long_text = "".join(f"struct Base{n} {{ std::string name; }};\n" for n in range(20000))
        base = {"Lib/Base.h": "#pragma once\n#include <string>\n#include <regex>\nstruct Base { std::string name; };\n" + long_text}
        cases = [
            ("source using the shared header without including it",
             {"Lib/Lacks.cpp": '#include <string>\nBase b;\n#include "Lib/Base.h"\n'}, "Lib/Lacks.cpp"),
            ("header leaning on a shared header its includer read first",
             {"Lib/Leans.h": "#pragma once\n#include <string>\ninline Base leaning;\n",
              "Lib/Includer.cpp": '#include <string>\n#include "Lib/Base.h"\n#include "Lib/Leans.h"\n'}, "Lib/Leans.h"),
        ]
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        status, output = self.check({**shared, **base}, root)
        self.assertEqual(status, 0, output)
        self.assertIn(["Lib/Base.h", "regex", "string"], self.precompiled_sets())
        for name, files, failing in cases:
            with self.subTest(name):
                status, output = self.check({**shared, **base, **files})
                self.assertEqual(status, 1, output)
                self.assertIn(f"{failing}: does not compile on its own", output)
        # The set is named by Base.h's text: after an edit of the same tree, files read a new one.
        edited = {"Lib/Base.h": base["Lib/Base.h"] + "struct Later;\n",
                  **{name: text + "Later* later;\n" for name, text in shared.items()}}
        status, output = self.check(edited, root)
        self.assertEqual(status, 0, output)

    def test_a_source_is_left_to_the_build_only_where_the_build_compiles_it_alone(self):
        lacking = "std::vector<int> v;\n"  # leans on <vector>, which the unit's other file brings
        other = "#include <vector>\nstd::vector<int> w;\n"
        including = '#include "Lib/Other.h"\n' + lacking
        header = "/* generated */\n\n#ifdef __cplusplus\n#include <Lib/Other.h>\n#endif // __cplusplus\n"
        # Each case: the build's units as lists of sources (a list of one not in a unity batch when
        # marked "plain"), the include root it compiles over, the lacking source's text, and the
        # options forcing a precompiled header (build-check/pch.hxx, the last column's text) into it.
        gcc, clang = "-include {pch}", "-Xclang -include-pch -Xclang {pch}.pch -Xclang -include -Xclang {pch}"
        cases = [
            ("plain target", [["plain", "Lib/Lacks.cpp"], ["plain", "Lib/Other.cpp"]], None, lacking, True, "", ""),
            ("alone in its unity batch", [["Lib/Lacks.cpp"], ["Lib/Other.cpp"]], None, lacking, True, "", ""),
            # A later source can still hide an include: templates look some calls up again at the
            # end of the unit.
            ("first of a unity batch", [["Lib/Lacks.cpp", "Lib/Other.cpp"]], None, lacking, False, "", ""),
            ("after another source of its batch", [["Lib/Other.cpp", "Lib/Lacks.cpp"]], None, lacking, False, "", ""),
            ("alone but testing a macro the build may define", [["Lib/Lacks.cpp"]], None,
             "#ifndef QUARN_SOMETHING\n" + lacking + "#endif\n", False, "", ""),
            ("alone over another include root", [["plain", "Lib/Lacks.cpp"]], "/elsewhere", lacking, False, "", ""),
            ("not in the build", [["Lib/Other.cpp"]], None, lacking, False, "", ""),
            # A precompiled header of includes the source has anyway brings it nothing; one holding
            # another include could bring what the source lacks.
            ("forced a header of its own includes (g++)", [["plain", "Lib/Lacks.cpp"]], None, including, True,
             gcc, header),
            ("forced a header of its own includes (clang)", [["plain", "Lib/Lacks.cpp"]], None, including, True,
             clang, header),
            ("forced a header holding what it lacks", [["plain", "Lib/Lacks.cpp"]], None, including, False,
             gcc, header.replace("<Lib/Other.h>", "<Lib/Other.h>\n#include <vector>")),
            ("forced a header that is more than includes", [["plain", "Lib/Lacks.cpp"]], None, including, False,
             clang, "#pragma clang system_header\n" + header),
        ]
        for name, units, include_root, text, left_to_build, forcing, forced in cases:
            with self.subTest(name):
                root = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, root)
                build = os.path.join(root, "build-check")
                os.makedirs(os.path.join(build, "Unity"))
                with open(os.path.join(build, "pch.hxx"), "w") as f:
                    f.write(forced)
                entries = []
                for n, unit in enumerate(units):
                    command = f"c++ -I{include_root or root} {forcing.format(pch=os.path.join(build, 'pch.hxx'))} -c"
                    if unit[0] == "plain":
                        entries.append({"directory": build, "command": command, "file": os.path.join(root, unit[1])})
                        continue
                    unity = os.path.join(build, "Unity", f"unity_{n}_cxx.cxx")
                    with open(unity, "w") as f:
                        f.writelines(f'#include "{os.path.join(root, source)}"\n' for source in unit)
                    entries.append({"directory": build, "command": command, "file": unity})
                os.makedirs(build, exist_ok=True)
                with open(os.path.join(build, "compile_commands.json"), "w") as f:
                    json.dump(entries, f)
                status, output = self.check({"Lib/Lacks.cpp": text, "Lib/Other.cpp": other,
                                             "Lib/Other.h": "#pragma once\nint Other();\n"}, root, ["--build", build])
                if left_to_build:
                    self.assertEqual(status, 0, output)  # Lacks.cpp fails when the check compiles it
                else:
                    self.assertEqual(status, 1, output)
                    self.assertIn("Lib/Lacks.cpp: does not compile on its own", output)

    def test_a_recorded_commit_spares_a_new_machine_only_the_files_whose_way_is_unchanged(self):
        root = self.new_folder()

        def git(*args):
            return self.git(root, *args)
        new_cache = self.new_folder

        # As scripts/test runs it: over a build folder of the clone, the record of a pass written there.
        build = os.path.join(root, "build", "asan")
        pending = os.path.join(build, "checked-commits.txt")
        options = ["--build", build, "--record-to", pending]
        tree = {".gitignore": "build/\n", checked_record.RECORD: checked_record.HEADER,
                "Lib/Base.h": "#pragma once\n#include <vector>\nstruct Base { std::vector<int> v; };\n",
                "Lib/Uses.cpp": '#include "Lib/Base.h"\nstd::vector<int> more;\n',  # leans on Base.h for <vector>
                "Lib/Other.cpp": "int other;\n"}
        git("init", "-q")
        status, output = self.check(tree, root, options, cache=new_cache())
        git("add", "-A")
        git("commit", "-q", "-m", "tree")
        self.assertEqual(status, 0, output)
        self.assertNotIn("recorded", output)  # not a commit yet when it ran
        self.assertFalse(os.path.exists(pending))
        status, output = self.check({}, root, options, cache=new_cache())
        self.assertEqual(status, 0, output)
        self.assertIn("recorded", output)
        self.assertEqual(checked_record.recorded(root, pending)[0][0], git("rev-parse", "HEAD").strip())
        self.assertEqual(git("status", "--porcelain", "--untracked-files=all"), "")  # a clean clone stays clean
        # Only the explicit step moves the repository's record.
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(checked_record.main(["--root", root, pending]), 0)
        self.assertEqual(git("status", "--porcelain"), " M Tools/HeaderCheck/checked-commits.txt\n")
        git("add", "-A")
        git("commit", "-q", "-m", "record")
        status, output = self.check({}, root, options, cache=new_cache())
        self.assertEqual(status, 0, output)
        self.assertIn("(0 compiled, 0 unchanged, 3 unchanged since a checked commit", output)
        # Each case: files changed after the recorded commit (not committed), the files that must fail.
        cases = [
            ("a header drops an include its includer leaned on",
             {"Lib/Base.h": "#pragma once\nstruct Base {};\n"}, ["Lib/Uses.cpp"]),
            ("a new file beside the includer takes the include's place",
             {"Lib/Lib/Base.h": "#pragma once\nstruct Base {};\n"}, ["Lib/Uses.cpp"]),
            ("the source itself", {"Lib/Other.cpp": "std::vector<int> other;\n"}, ["Lib/Other.cpp"]),
        ]
        os.remove(pending)
        for name, files, failing in cases:
            with self.subTest(name):
                status, output = self.check(files, root, options, cache=new_cache())
                git("checkout", "-q", "--", ".")
                git("clean", "-fq", "Lib")
                self.assertEqual(status, 1, output)
                self.assertEqual(sorted(line.split(":")[0] for line in output.splitlines()
                                        if "does not compile on its own" in line), failing)
                self.assertNotIn("recorded", output)
                self.assertFalse(os.path.exists(pending))
        # A later pass replaces the line it proves; a record of a commit outside HEAD's history is refused.
        status, output = self.check({}, root, options, cache=new_cache())
        self.assertEqual(status, 0, output)
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(checked_record.main(["--root", root, pending]), 0)
        salt = checked_record.recorded(root)[0][1]
        self.assertEqual(checked_record.recorded(root), [(git("rev-parse", "HEAD").strip(), salt)])
        with open(pending, "w") as f:
            f.write(f"{'0' * 40} {salt}\n")
        with self.assertRaises(ValueError):
            checked_record.adopt(root, pending)
        self.assertEqual(checked_record.recorded(root), [(git("rev-parse", "HEAD").strip(), salt)])
        # A record of a commit that is not HEAD's ancestor proves nothing.
        status, output = self.check({"Tools/HeaderCheck/checked-commits.txt": f"{'0' * 40} {salt}\n"}, root,
                                    options, cache=new_cache())
        self.assertEqual(status, 0, output)
        self.assertIn("(3 compiled", output)

    def test_a_pass_says_why_it_records_nothing_and_python_caches_change_nothing(self):
        root = self.new_folder()

        def git(*args):
            return self.git(root, *args)
        new_cache = self.new_folder
        build = os.path.join(root, "build", "asan")
        pending = os.path.join(build, "checked-commits.txt")
        options = ["--build", build, "--record-to", pending]
        tree = {".gitignore": "build/\n", checked_record.RECORD: checked_record.HEADER,
                "Lib/Base.h": "#pragma once\n#include <vector>\nstruct Base { std::vector<int> v; };\n",
                "Tools/HeaderCheck/check.py": "x = 1\n"}
        self.check(tree, root)
        git("init", "-q")
        git("add", "-A")
        git("commit", "-q", "-m", "tree")
        # Each case: files left in the working tree, whether the pass is recorded, what it says.
        caches = {"Tools/HeaderCheck/__pycache__/check.cpython-311.pyc": "", "Lib/__pycache__/tool.cpython-311.pyc": ""}
        cases = [
            ("an untracked file", {"Lib/notes.txt": "n\n", **caches}, False,
             "; wrote no record of this pass: the working tree differs from HEAD (Lib/notes.txt)"),
            ("an edited file", {"Lib/Base.h": "#pragma once\n#include <vector>\nstruct Base {};\n"}, False,
             "; wrote no record of this pass: the working tree differs from HEAD (Lib/Base.h)"),
            ("Python's caches beside the tools", caches, True, "; recorded "),
        ]
        for name, files, recorded, said in cases:
            with self.subTest(name):
                status, output = self.check(files, root, options)
                self.assertEqual(status, 0, output)
                self.assertIn(said, output)
                self.assertEqual(os.path.exists(pending), recorded)
                if not recorded:
                    git("checkout", "-q", "--", ".")
                    git("clean", "-fqx", "Lib", "Tools")
        # The caches beside the check's own files leave a recorded commit in force.
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(checked_record.main(["--root", root, pending]), 0)
        git("add", checked_record.RECORD)
        git("commit", "-q", "-m", "record")
        status, output = self.check({}, root, options, cache=new_cache())
        self.assertEqual(status, 0, output)
        self.assertIn("(0 compiled, 0 unchanged, 1 unchanged since a checked commit", output)

    def test_a_clone_checked_as_the_test_script_does_stays_clean_until_the_record_is_moved_on_purpose(self):
        repository = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        cache = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, cache)
        # The clone: the check, the test script's steps around it and the explicit step, over a small tree.
        for folder, names in (("Tools/HeaderCheck", [n for n in os.listdir(os.path.join(repository, "Tools/HeaderCheck"))
                                                     if n.endswith(".py")]),
                              ("scripts/lib", ["header-record.sh"]), ("scripts", ["record-header-check"])):
            os.makedirs(os.path.join(root, folder), exist_ok=True)
            for name in names:
                shutil.copy2(os.path.join(repository, folder, name), os.path.join(root, folder, name))
        files = {".gitignore": "build/\n", checked_record.RECORD: checked_record.HEADER,
                 "Lib/Base.h": "#pragma once\n#include <vector>\nstruct Base { std::vector<int> v; };\n"}
        for name, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as f:
                f.write(text)
        os.makedirs(os.path.join(root, "build", "asan"))

        def run(*command):
            env = dict(os.environ, QUARN_CHECK_CACHE=cache)
            return subprocess.run(command, cwd=root, env=env, capture_output=True, text=True)

        def git(*args):
            result = run("git", "-c", "user.name=check", "-c", "user.email=check@example.org", *args)
            self.assertEqual(result.returncode, 0, result.stderr)
            return result.stdout
        git("init", "-q")
        git("add", "-A")
        git("commit", "-q", "-m", "clone")
        steps = run("bash", "-c", "set -euo pipefail; source scripts/lib/header-record.sh; "
                    "check_headers_of_build build/asan; confirm_header_record build/asan")
        self.assertEqual(steps.returncode, 0, steps.stdout + steps.stderr)
        self.assertIn("passed; scripts/record-header-check build/asan records it", steps.stdout)
        self.assertEqual(git("status", "--porcelain", "--untracked-files=all"), "")
        moved = run("scripts/record-header-check", "build/asan")
        self.assertEqual(moved.returncode, 0, moved.stdout + moved.stderr)
        self.assertEqual(git("status", "--porcelain", "--untracked-files=all"), f" M {checked_record.RECORD}\n")
        self.assertEqual([commit for commit, _ in checked_record.recorded(root)], [git("rev-parse", "HEAD").strip()])

if __name__ == "__main__":
    unittest.main()
