#!/usr/bin/env python3
"""The folder-move tool on small git trees made here: placing files, rewriting paths and library names."""
import io
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import move_folders  # noqa: E402

REPOSITORY = os.path.abspath(os.path.join(HERE, "..", "..", ".."))

TABLE = """# Moved folders

| old path | new path |
|---|---|
| `Engine/Old/{First,Second}.*` | `Engine/Outer/Inner/` |
| `Engine/Outer/Inner/` | `Engine/Inner/` |
| `Engine/Loose.h` | `Engine/Core/Loose.h` |
| `Engine/Top/*.{cpp,h}` | `Engine/Top/Core/` |

| old library | new library |
|---|---|
| `QuarnInner` | `QuarnInnerSink` |
| `QuarnOuterBase` | `QuarnInner` |
| `QuarnTopAPI` | `QuarnTopAPICore` |
"""


def run(args, root):
    out = io.StringIO()
    status = move_folders.main(["--root", root] + args, out=out)
    return status, out.getvalue()


class MoveFoldersTests(unittest.TestCase):
    def make_repo(self, files, untracked=None, table=TABLE):
        root = self.enterContext(tempfile.TemporaryDirectory())
        self.git(root, "init", "-q")
        self.git(root, "config", "user.email", "tests@example.invalid")
        self.git(root, "config", "user.name", "Tests")
        files = dict(files)
        files["docs/moved-folders.md"] = table
        self.write(root, files)
        self.git(root, "add", "-A")
        self.git(root, "commit", "-qm", "tree")
        self.write(root, untracked or {})
        return root

    @staticmethod
    def git(root, *args):
        return subprocess.run(["git", "-C", root, *args], check=True, capture_output=True, text=True).stdout

    @staticmethod
    def write(root, files):
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)

    @staticmethod
    def read(root, name):
        with open(os.path.join(root, name)) as f:
            return f.read()

    def test_a_path_passes_through_every_row_in_turn(self):
        tables = move_folders.Tables([move_folders.Move(old, new) for old, new in [
            ("Engine/Old/{First,Second}.*", "Engine/Outer/Inner/"), ("Engine/Outer/Inner/", "Engine/Inner/"),
            ("Engine/Loose.h", "Engine/Core/Loose.h"), ("Engine/Top/*.{cpp,h}", "Engine/Top/Core/")]], {})
        cases = [
            ("Engine/Outer/Inner/a.h", "Engine/Inner/a.h"),
            ("Engine/Outer/Inner/Tests/aTests.cpp", "Engine/Inner/Tests/aTests.cpp"),
            ("Engine/Outer/Inner", "Engine/Inner"),  # the folder itself
            ("Engine/Outer/InnerMost/a.h", "Engine/Outer/InnerMost/a.h"),  # another folder's name
            ("Engine/Old/First.cpp", "Engine/Inner/First.cpp"),  # moved twice: its last place
            ("Engine/Old/Third.cpp", "Engine/Old/Third.cpp"),
            ("Engine/Loose.h", "Engine/Core/Loose.h"),
            ("Engine/Top/Api.h", "Engine/Top/Core/Api.h"),
            ("Engine/Top/README.md", "Engine/Top/README.md"),
            ("Engine/Top/Part/Api.h", "Engine/Top/Part/Api.h"),  # "*" stays within one file name
        ]
        for path, expected in cases:
            with self.subTest(path):
                self.assertEqual(tables.map_path(path), expected)
                self.assertEqual(tables.map_path(expected), expected)

    def test_place_files_moves_tracked_and_new_files_once(self):
        root = self.make_repo({"Engine/Outer/Inner/a.h": "a\n", "Engine/Outer/keep.h": "k\n", "Engine/Top/Api.h": "t\n",
                               "Engine/Top/Part/Part.h": "p\n"},
                              untracked={"Engine/Outer/Inner/Tests/new.cpp": "n\n"})
        status, out = run(["--place-files"], root)
        self.assertEqual(status, 0, out)
        self.assertIn("placed 3 file(s)", out)
        for name in ("Engine/Inner/a.h", "Engine/Inner/Tests/new.cpp", "Engine/Outer/keep.h", "Engine/Top/Core/Api.h",
                     "Engine/Top/Part/Part.h"):
            self.assertTrue(os.path.exists(os.path.join(root, name)), name)
        self.assertFalse(os.path.exists(os.path.join(root, "Engine/Outer/Inner")), "the emptied folder is removed")
        # git follows the tracked file's move.
        self.assertIn("R  Engine/Outer/Inner/a.h -> Engine/Inner/a.h", self.git(root, "status", "--short"))
        status, out = run(["--place-files"], root)
        self.assertIn("placed 0 file(s)", out)

    def test_place_files_refuses_a_taken_path(self):
        root = self.make_repo({"Engine/Outer/Inner/a.h": "old\n", "Engine/Inner/a.h": "new\n"})
        status, out = run(["--place-files"], root)
        self.assertEqual(status, 1)
        self.assertIn("refused: Engine/Outer/Inner/a.h -> Engine/Inner/a.h: the new path is taken", out)
        self.assertEqual(self.read(root, "Engine/Inner/a.h"), "new\n")

    def test_includes_and_comments_are_rewritten_string_literals_left(self):
        source = ('#include "Engine/Outer/Inner/a.h"\n'
                  '#include "Engine/Loose.h" // Engine/Outer/Inner/a.h says why\n'
                  '#include "Engine/Top/Api.h"\n'
                  '#include "Engine/Top/Part/Part.h"\n'
                  '// Engine/Outer/Inner/Gone.h names no file: left\n'
                  'const char* kFile = "Engine/Outer/Inner/a.h"; // the literal stays\n'
                  'const char* kSource = "./Engine/Outer/Inner/Worker";\n'
                  '// Engine/Outer/Inner/a.h, kept: moved-folders: as written\n')
        root = self.make_repo({"Engine/Outer/Inner/a.h": "", "Engine/Loose.h": "", "Engine/Top/Api.h": "",
                               "Engine/Top/Part/Part.h": "", "Engine/User/user.cpp": source})
        run(["--place-files"], root)
        status, out = run(["--rewrite-includes", "."], root)
        self.assertEqual(status, 0, out)
        self.assertEqual(self.read(root, "Engine/User/user.cpp"),
                         '#include "Engine/Core/Loose.h" // Engine/Inner/a.h says why\n'
                         '#include "Engine/Inner/a.h"\n'
                         '#include "Engine/Top/Core/Api.h"\n'
                         '#include "Engine/Top/Part/Part.h"\n'
                         '// Engine/Outer/Inner/Gone.h names no file: left\n'
                         'const char* kFile = "Engine/Outer/Inner/a.h"; // the literal stays\n'
                         'const char* kSource = "./Engine/Outer/Inner/Worker";\n'
                         '// Engine/Outer/Inner/a.h, kept: moved-folders: as written\n')
        self.assertIn("left: Engine/User/user.cpp:5: Engine/Outer/Inner/Gone.h", out)
        self.assertIn("left: Engine/User/user.cpp:6: Engine/Outer/Inner/a.h", out)
        self.assertNotIn("Worker", out)  # names no file in either place
        status, out = run(["--rewrite-includes", "."], root)
        self.assertIn("rewrote 0 of", out)

    def test_a_block_of_includes_holding_a_moved_one_is_sorted_by_path(self):
        source = ('#include "Engine/User/user.h"\n'
                  '\n'
                  '#include "Engine/A.h"\n'
                  '#include "Engine/Loose.h"\n'
                  '#include "Engine/B.h"\n'
                  '#include <vector>\n'
                  '#include "Engine/Z.h"\n'
                  '#include "Engine/Y.h"\n')
        root = self.make_repo({"Engine/Loose.h": "", "Engine/User/user.cpp": source})
        run(["--place-files"], root)
        status, out = run(["--rewrite-includes", "."], root)
        self.assertEqual(status, 0, out)
        # The moved include goes to its place in its block; a block without one keeps its order.
        self.assertEqual(self.read(root, "Engine/User/user.cpp"),
                         '#include "Engine/User/user.h"\n'
                         '\n'
                         '#include "Engine/A.h"\n'
                         '#include "Engine/B.h"\n'
                         '#include "Engine/Core/Loose.h"\n'
                         '#include <vector>\n'
                         '#include "Engine/Z.h"\n'
                         '#include "Engine/Y.h"\n')
        status, out = run(["--rewrite-includes", "."], root)
        self.assertIn("rewrote 0 of", out)
        # --sort-includes sorts every block of hand-written files; a generated file is its generator's.
        generated = '// Generated by a tool\n#include "Engine/Z.h"\n#include "Engine/Y.h"\n'
        self.write(root, {"Engine/Generated/g.cpp": generated})
        status, out = run(["--sort-includes", "Engine"], root)
        self.assertIn("sorted the include blocks of 1 file(s)", out)
        self.assertTrue(self.read(root, "Engine/User/user.cpp").endswith('#include "Engine/Y.h"\n#include "Engine/Z.h"\n'))
        self.assertEqual(self.read(root, "Engine/Generated/g.cpp"), generated)

    def test_text_files_get_paths_that_name_a_file_or_folder_in_its_new_place(self):
        cmake = ("quarn_area(QuarnInner Engine/Outer/Inner DEPS QuarnCore)\n"
                 "target_sources(QuarnUserTests PRIVATE ${PROJECT_SOURCE_DIR}/Engine/Outer/Inner/Tests/support.cpp)\n"
                 "# Tools/Engine/Outer/Inner is another tree's path\n")
        doc = ("The folder `Engine/Outer/Inner/` (see `Engine/Outer/Inner/{a,b}.h` and Engine/Outer/Inner/a.h).\n"
               "The worker logs \"./Engine/Outer/Inner/Worker\"; Engine/Outer/Inner/Gone names nothing.\n")
        root = self.make_repo({"Engine/Outer/Inner/a.h": "", "Engine/Outer/Inner/Tests/support.cpp": "",
                               "CMakeLists.txt": cmake, "docs/inner.md": doc})
        run(["--place-files"], root)
        status, out = run(["--rewrite-includes", "CMakeLists.txt", "docs"], root)
        self.assertEqual(status, 0, out)
        self.assertEqual(self.read(root, "CMakeLists.txt"),
                         "quarn_area(QuarnInner Engine/Inner DEPS QuarnCore)\n"
                         "target_sources(QuarnUserTests PRIVATE ${PROJECT_SOURCE_DIR}/Engine/Inner/Tests/support.cpp)\n"
                         "# Tools/Engine/Outer/Inner is another tree's path\n")
        self.assertEqual(self.read(root, "docs/inner.md"),
                         "The folder `Engine/Inner/` (see `Engine/Inner/{a,b}.h` and Engine/Inner/a.h).\n"
                         "The worker logs \"./Engine/Outer/Inner/Worker\"; Engine/Outer/Inner/Gone names nothing.\n")
        self.assertIn("left: docs/inner.md:2: Engine/Outer/Inner/Gone", out)
        self.assertEqual(self.read(root, "docs/moved-folders.md"), TABLE, "the table itself is never rewritten")

    def test_library_names_rename_the_lines_an_old_only_name_marks(self):
        # QuarnInner is the old name of QuarnInnerSink and the new name of QuarnOuterBase.
        cmake = ("quarn_area(QuarnOuterBase Outer DEPS QuarnCore)\n"
                 "quarn_area(QuarnInner Outer/Sink DEPS QuarnOuterBase)\n"
                 "set(libraries QuarnOuterBaseTests libQuarnOuterBase.a QuarnTopAPI QuarnTopAPIPhysics QuarnTopAPIThreadTests)\n"
                 "quarn_area(QuarnUser User DEPS QuarnInner)\n"
                 "# QuarnTopAPI<Part> names the parts; QuarnOuterBase kept (moved-folders: as written)\n")
        root = self.make_repo({"CMakeLists.txt": cmake})
        cases = [
            ([], "quarn_area(QuarnInner Outer DEPS QuarnCore)\n"
                 "quarn_area(QuarnInnerSink Outer/Sink DEPS QuarnInner)\n"
                 "set(libraries QuarnInnerTests libQuarnInner.a QuarnTopAPICore QuarnTopAPIPhysics QuarnTopAPICoreThreadTests)\n"
                 # undecided: the only name on the line is old and new at once
                 "quarn_area(QuarnUser User DEPS QuarnInner)\n"
                 "# QuarnTopAPI<Part> names the parts; QuarnOuterBase kept (moved-folders: as written)\n"),
            (["--all-lines"], "quarn_area(QuarnInner Outer DEPS QuarnCore)\n"
                              "quarn_area(QuarnInnerSink Outer/Sink DEPS QuarnInner)\n"
                              "set(libraries QuarnInnerTests libQuarnInner.a QuarnTopAPICore QuarnTopAPIPhysics "
                              "QuarnTopAPICoreThreadTests)\n"
                              "quarn_area(QuarnUser User DEPS QuarnInnerSink)\n"
                              "# QuarnTopAPI<Part> names the parts; QuarnOuterBase kept (moved-folders: as written)\n"),
        ]
        for scope, expected in cases:
            with self.subTest(scope=scope):
                self.write(root, {"CMakeLists.txt": cmake})
                run(scope + ["--rewrite-includes", "."], root)
                self.assertEqual(self.read(root, "CMakeLists.txt"), expected)
                # Once renamed, a line is left alone by the default scope.
                status, out = run(["--rewrite-includes", "."], root)
                self.assertIn("rewrote 0 of", out)

    def test_since_renames_the_lines_committed_after_the_revision(self):
        root = self.make_repo({"CMakeLists.txt": "quarn_area(QuarnMain Main DEPS QuarnInner)\n"})
        base = self.git(root, "rev-parse", "HEAD").strip()
        # A branch's line, written when QuarnInner was the inner sink.
        self.write(root, {"CMakeLists.txt": "quarn_area(QuarnMain Main DEPS QuarnInner)\n"
                                            "quarn_area(QuarnBranch Branch DEPS QuarnInner)\n"})
        self.git(root, "commit", "-qam", "branch")
        self.write(root, {"CMakeLists.txt": self.read(root, "CMakeLists.txt") + "# QuarnInner, typed after the merge\n"})
        status, out = run(["--since", base, "--rewrite-includes", "."], root)
        self.assertEqual(status, 0, out)
        expected = ("quarn_area(QuarnMain Main DEPS QuarnInner)\n"
                    "quarn_area(QuarnBranch Branch DEPS QuarnInnerSink)\n"
                    "# QuarnInner, typed after the merge\n")
        self.assertEqual(self.read(root, "CMakeLists.txt"), expected)
        run(["--since", base, "--rewrite-includes", "."], root)
        self.assertEqual(self.read(root, "CMakeLists.txt"), expected, "a second run leaves the renamed line")

    def test_a_branch_merged_after_the_moves_is_brought_over(self):
        cmake = ("quarn_area(QuarnOuterBase Engine/Outer DEPS QuarnCore)\n"
                 "quarn_area(QuarnInner Engine/Outer/Inner DEPS QuarnOuterBase)\n"
                 "# the libraries above\n")
        root = self.make_repo({"Engine/Outer/Inner/a.h": "#pragma once\n", "CMakeLists.txt": cmake})
        base = self.git(root, "rev-parse", "HEAD").strip()
        # The branch, written before the moves: an edit of a moved file, a new file in the old folder,
        # a library that depends on the inner library under its old name.
        self.git(root, "checkout", "-qb", "branch")
        self.write(root, {"Engine/Outer/Inner/a.h": "#pragma once\nint a();\n",
                          "Engine/Outer/Inner/b.h": '#pragma once\n#include "Engine/Outer/Inner/a.h"\n',
                          "CMakeLists.txt": cmake + "quarn_area(QuarnBranch Engine/Branch DEPS QuarnInner)\n"})
        self.git(root, "add", "-A")
        self.git(root, "commit", "-qm", "branch")
        # The moves on the main line, then the merge.
        self.git(root, "checkout", "-q", base)
        run(["--place-files"], root)
        run(["--all-lines", "--rewrite-includes", "."], root)
        self.git(root, "commit", "-qam", "moves")
        # Without git's guess at renamed folders, the branch's new file arrives in the old folder.
        self.git(root, "-c", "merge.directoryRenames=false", "merge", "-q", "--no-edit", "branch")
        for _ in range(2):  # a second run changes nothing
            run(["--place-files"], root)
            status, out = run(["--since", "HEAD^", "--rewrite-includes", "."], root)
            self.assertEqual(status, 0, out)
            self.assertEqual(self.read(root, "Engine/Inner/a.h"), "#pragma once\nint a();\n")
            self.assertEqual(self.read(root, "Engine/Inner/b.h"), '#pragma once\n#include "Engine/Inner/a.h"\n')
            self.assertEqual(self.read(root, "CMakeLists.txt"),
                             "quarn_area(QuarnInner Engine/Outer DEPS QuarnCore)\n"
                             "quarn_area(QuarnInnerSink Engine/Inner DEPS QuarnInner)\n"
                             "# the libraries above\n"
                             "quarn_area(QuarnBranch Engine/Branch DEPS QuarnInnerSink)\n")

    def test_apply_resolves_and_rewrites_a_merge_of_a_branch_written_before_the_moves(self):
        cmake = ("quarn_area(QuarnOuterBase Engine/Outer DEPS QuarnCore)\n"
                 "quarn_area(QuarnInner Engine/Outer/Inner DEPS QuarnOuterBase)\n")
        user = '#include "Engine/Outer/Inner/a.h"\nint user() { return 1; }\n'
        # Either way round: the main line (with the moves) merging the branch, or the branch merging it.
        for direction in ("branch into the moves", "the moves into the branch"):
            with self.subTest(direction):
                root = self.make_repo({"Engine/Outer/Inner/a.h": "#pragma once\n", "Engine/User/user.cpp": user,
                                       "CMakeLists.txt": cmake, "notes.txt": "QuarnInner is the inner sink\n"})
                base = self.git(root, "rev-parse", "HEAD").strip()
                # The branch: lines beside the ones the moves rewrite (both sides change them: conflicts),
                # a new file in the old folder, a library depending on the inner library by its old name.
                self.git(root, "checkout", "-qb", "branch")
                self.write(root, {
                    "Engine/Outer/Inner/a.h": "#pragma once\nint a();\n",
                    "Engine/Outer/Inner/b.h": '#pragma once\n#include "Engine/Outer/Inner/a.h"\n',
                    "Engine/User/user.cpp": '#include "Engine/Outer/Inner/a.h"\n#include "Engine/Outer/Inner/b.h"\n'
                                            'int user() { return 2; }\n',
                    "CMakeLists.txt": cmake.replace("QuarnOuterBase)", "QuarnOuterBase QuarnCore)")
                    + "quarn_area(QuarnBranch Engine/Branch DEPS QuarnInner)\n",
                    "notes.txt": "QuarnInner is the inner sink\nQuarnInner sinks\n"})
                self.git(root, "add", "-A")
                self.git(root, "commit", "-qm", "branch")
                self.git(root, "checkout", "-qb", "moves", base)
                run(["--place-files"], root)
                run(["--all-lines", "--rewrite-includes", "."], root)
                self.write(root, {"notes.txt": "QuarnInner is the inner sink\n"})  # the moves' own line, kept
                self.git(root, "commit", "-qam", "moves")
                if direction == "the moves into the branch":
                    self.git(root, "checkout", "-q", "branch")
                merged = subprocess.run(["git", "-C", root, "merge", "-q", "--no-edit",
                                         "branch" if direction == "branch into the moves" else "moves"],
                                        capture_output=True, text=True)
                self.assertNotEqual(merged.returncode, 0, "the branch's lines meet the rewritten ones")
                for _ in range(2):  # a second run changes nothing
                    status, out = run(["--apply"], root)
                    self.assertEqual(status, 0, out)
                    self.assertEqual(self.read(root, "Engine/User/user.cpp"),
                                     '#include "Engine/Inner/a.h"\n#include "Engine/Inner/b.h"\nint user() { return 2; }\n')
                    self.assertEqual(self.read(root, "Engine/Inner/a.h"), "#pragma once\nint a();\n")
                    self.assertEqual(self.read(root, "Engine/Inner/b.h"), '#pragma once\n#include "Engine/Inner/a.h"\n')
                    self.assertEqual(self.read(root, "CMakeLists.txt"),
                                     "quarn_area(QuarnInner Engine/Outer DEPS QuarnCore)\n"
                                     "quarn_area(QuarnInnerSink Engine/Inner DEPS QuarnInner QuarnCore)\n"
                                     "quarn_area(QuarnBranch Engine/Branch DEPS QuarnInnerSink)\n")
                    # A file git merged: the branch's line is renamed, the other is the moved side's own.
                    self.assertEqual(self.read(root, "notes.txt"), "QuarnInner is the inner sink\nQuarnInnerSink sinks\n")
                    self.assertFalse(os.path.exists(os.path.join(root, "Engine/Outer/Inner")))
                self.git(root, "add", "-A")
                self.assertEqual(self.git(root, "diff", "--cached", "--name-only", "--diff-filter=U"), "")

    def test_apply_brings_a_tree_before_the_moves_over_once(self):
        cmake = ("quarn_area(QuarnOuterBase Engine/Outer DEPS QuarnCore)\n"
                 "quarn_area(QuarnInner Engine/Outer/Inner DEPS QuarnOuterBase)\n"
                 "quarn_area(QuarnUser User DEPS QuarnInner)\n")
        root = self.make_repo({"Engine/Outer/Inner/a.h": "#pragma once\n", "CMakeLists.txt": cmake,
                               "User/user.cpp": '#include "Engine/Outer/Inner/a.h"\n'})
        expected = ("quarn_area(QuarnInner Engine/Outer DEPS QuarnCore)\n"
                    "quarn_area(QuarnInnerSink Engine/Inner DEPS QuarnInner)\n"
                    "quarn_area(QuarnUser User DEPS QuarnInnerSink)\n")
        for _ in range(3):  # uncommitted, then committed: the same tree
            status, out = run(["--apply"], root)
            self.assertEqual(status, 0, out)
            self.assertEqual(self.read(root, "CMakeLists.txt"), expected)
            self.assertEqual(self.read(root, "User/user.cpp"), '#include "Engine/Inner/a.h"\n')
            self.git(root, "add", "-A")
            self.git(root, "commit", "-qm", "moved", "--allow-empty")

    LATER_TABLE = TABLE + """
Later moves, with no library renamed:

| old path | new path |
|---|---|
| `Game/Old/` | `Game/New/` |
"""

    def test_a_later_table_moves_a_tree_the_renames_reached_and_keeps_its_names(self):
        # The first table's moves are in place, so its library names are the new ones: a later table's
        # rows move files and paths only, on a tree, in a merge under way and after a merge commit.
        cmake = ("quarn_area(QuarnInner Engine/Outer DEPS QuarnCore)\n"
                 "quarn_area(QuarnGame Game DEPS QuarnInner)\n")
        user = '#include "Engine/Inner/a.h"\n#include "Game/Old/g.h"\n'
        root = self.make_repo({"Engine/Inner/a.h": "#pragma once\n", "Game/Old/g.h": "#pragma once\n",
                               "CMakeLists.txt": cmake, "User/user.cpp": user}, table=self.LATER_TABLE)
        for _ in range(2):
            status, out = run(["--apply"], root)
            self.assertEqual(status, 0, out)
            self.assertEqual(self.read(root, "CMakeLists.txt"), cmake)
            self.assertEqual(self.read(root, "User/user.cpp"), '#include "Engine/Inner/a.h"\n#include "Game/New/g.h"\n')
            self.assertTrue(os.path.exists(os.path.join(root, "Game/New/g.h")))
        self.git(root, "add", "-A")
        self.git(root, "commit", "-qm", "later moves")
        # A branch written before the later moves, naming the inner library by its name of today.
        moved = self.git(root, "rev-parse", "HEAD").strip()
        self.git(root, "checkout", "-qb", "branch", "HEAD~1")
        self.write(root, {"Game/Old/h.h": '#pragma once\n#include "Game/Old/g.h"\n',
                          "CMakeLists.txt": cmake + "quarn_area(QuarnBranch Branch DEPS QuarnInner)\n"})
        self.git(root, "add", "-A")
        self.git(root, "commit", "-qm", "branch")
        self.git(root, "checkout", "-q", moved)
        # git may place the branch's new file in the moved folder itself ("CONFLICT (file location)").
        subprocess.run(["git", "-C", root, "merge", "-q", "--no-commit", "branch"], capture_output=True, text=True)
        for _ in range(2):
            status, out = run(["--apply"], root)
            self.assertEqual(status, 0, out)
            self.assertEqual(self.read(root, "CMakeLists.txt"), cmake + "quarn_area(QuarnBranch Branch DEPS QuarnInner)\n")
            self.assertEqual(self.read(root, "Game/New/h.h"), '#pragma once\n#include "Game/New/g.h"\n')

    def test_a_merge_of_two_later_tables_each_side_lacking_the_other_keeps_the_names(self):
        # Both sides have the first table's moves (and so its renames); each made a later move of its own.
        # Neither tree holds every move, yet neither has an old library name to rename.
        cmake = "quarn_area(QuarnInner Engine/Outer DEPS QuarnCore)\n"
        table_a = TABLE + "\nA move of one side:\n\n| old path | new path |\n|---|---|\n| `Game/OldA/` | `Game/NewA/` |\n"
        table_b = TABLE + "\nA move of the other:\n\n| old path | new path |\n|---|---|\n| `Game/OldB/` | `Game/NewB/` |\n"
        root = self.make_repo({"Engine/Inner/a.h": "#pragma once\n", "Game/OldA/a.h": "#pragma once\n",
                               "Game/OldB/b.h": "#pragma once\n", "CMakeLists.txt": cmake})
        self.git(root, "checkout", "-qb", "other")
        self.write(root, {"docs/moved-folders.md": table_b})
        self.git(root, "mv", "Game/OldB", "Game/NewB")
        self.git(root, "commit", "-qam", "the other move")
        self.git(root, "checkout", "-q", "-")
        self.write(root, {"docs/moved-folders.md": table_a})
        self.git(root, "mv", "Game/OldA", "Game/NewA")
        self.git(root, "commit", "-qam", "one move")
        subprocess.run(["git", "-C", root, "merge", "-q", "--no-commit", "other"], capture_output=True, text=True)
        self.write(root, {"docs/moved-folders.md": table_a + table_b[len(TABLE):]})
        self.git(root, "add", "docs/moved-folders.md")
        status, out = run(["--apply"], root)
        self.assertEqual(status, 0, out)
        self.assertEqual(self.read(root, "CMakeLists.txt"), cmake)

    def test_only_limits_the_rows_and_renames(self):
        root = self.make_repo({"Engine/Outer/Inner/a.h": "", "Engine/Loose.h": "",
                               "CMakeLists.txt": "set(x QuarnTopAPI QuarnOuterBase)\n"})
        status, out = run(["--only", "Engine/Loose.h", "QuarnTopAPI", "--place-files", "--all-lines",
                           "--rewrite-includes", "."], root)
        self.assertEqual(status, 0, out)
        self.assertTrue(os.path.exists(os.path.join(root, "Engine/Core/Loose.h")))
        self.assertTrue(os.path.exists(os.path.join(root, "Engine/Outer/Inner/a.h")))
        self.assertEqual(self.read(root, "CMakeLists.txt"), "set(x QuarnTopAPICore QuarnOuterBase)\n")

    def test_check_refuses_a_table_that_moves_its_own_result(self):
        table = "| old path | new path |\n|---|---|\n| `B/` | `C/` |\n| `A/` | `B/` |\n"
        root = self.make_repo({}, table=table)
        status, out = run(["--check"], root)
        self.assertEqual(status, 1)
        self.assertIn("the row A/ -> B/: A/a.h goes to B/a.h, which the table moves again, to C/a.h", out)
        status, out = run(["--check"], self.make_repo({}))
        self.assertEqual(status, 0, out)

    def test_the_repository_table_is_idempotent(self):
        status, out = run(["--check"], REPOSITORY)
        self.assertEqual(status, 0, out)


if __name__ == "__main__":
    unittest.main()
