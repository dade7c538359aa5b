#!/usr/bin/env python3
"""The system files check on small trees made here, against this machine's packages (those that
scripts/install-deps installs): a test reading a file of a package the install script leaves out
fails, naming the file and its package."""
import contextlib
import io
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), ".."))
import check_system_files  # noqa: E402

FONT_FOLDER = "/usr/share/fonts/truetype/dejavu"  # fonts-dejavu-core, which scripts/install-deps installs
FONT = FONT_FOLDER + "/DejaVuSans.ttf"
NOWHERE = "/usr/share/quarn-none/a.ttf"  # not read: a path no package holds


def library_of(package):
    """A shared library file of an installed package (its dependency's files count as installed)."""
    listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.split()
    return next(path for path in listed if ".so." in path and os.path.isfile(path))


class SystemFilesCheckTests(unittest.TestCase):
    def run_check(self, files, packages):
        root = self.enterContext(tempfile.TemporaryDirectory())
        files = dict(files)
        listed = "packages=(\n    " + " ".join(packages) + "\n)\n" if packages is not None else "apt-get install x\n"
        files["scripts/install-deps"] = "#!/usr/bin/env bash\n" + listed
        for name, text in files.items():
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_system_files.main(["--root", root])
        return status, out.getvalue()

    def test_a_test_reading_a_file_of_a_package_the_install_script_leaves_out_fails(self):
        joined = ('constexpr const char* kFolder = "' + FONT_FOLDER + '";\n'
                  'TEST(Font, Reads) { Read(Join(kFolder, "DejaVuSans.ttf")); Write("Made.ttf"); }\n')
        # Each case: the tree's files, the install script's packages, the status, what the check prints.
        cases = [
            ("a file of a listed package", {"Lib/Tests/FontTests.cpp": f'auto f = Read("{FONT}");\n'},
             ["fonts-dejavu-core"], 0, "the 1 system files the tests read come with"),
            ("a file of a package the script leaves out", {"Lib/Tests/FontTests.cpp": f'auto f = Read("{FONT}");\n'},
             ["libfreetype-dev"], 1,
             f"Lib/Tests/FontTests.cpp:1: reads {FONT}, which comes with fonts-dejavu-core, a package "
             "scripts/install-deps does not install"),
            ("a folder constant and a file name the test joins", {"Lib/Tests/FontSupport.h": joined}, [], 1,
             f"Lib/Tests/FontSupport.h:2: reads {FONT}, which comes with fonts-dejavu-core"),
            ("a file of a listed package's dependency",
             {"Lib/Tests/LoadTests.cpp": f'Open("{library_of("libfreetype6")}");\n'}, ["libfreetype-dev"], 0,
             "the 1 system files"),
            ("a file every Debian system has", {"Lib/Tests/Fixture.txt": 'version "/etc/debian_version"\n'}, [], 0,
             "the 1 system files"),
            ("a file no installed package holds", {"Lib/Tests/FontTests.cpp": f'Read("{NOWHERE}");\n'},
             ["fonts-dejavu-core"], 1, f"reads {NOWHERE}, which no installed package holds"),
            ("a path the test only handles", {"Lib/Tests/PathTests.cpp": 'Full("/etc/quarn.txt"); // not read\n'}, [], 0,
             "the 0 system files"),
            ("a package listed twice", {}, ["python3", "git", "python3"], 1,
             "scripts/install-deps: lists python3 2 times"),
            ("a read outside the tests", {"Lib/Font.cpp": f'auto f = Read("{FONT}");\n'}, [], 0, "the 0 system files"),
        ]
        for name, files, packages, status, said in cases:
            with self.subTest(name):
                found, output = self.run_check(files, packages)
                self.assertEqual(found, status, output)
                self.assertIn(said, output)

    def test_an_install_script_without_a_package_list_is_refused(self):
        status, output = self.run_check({"Lib/Tests/FontTests.cpp": f'Read("{FONT}");\n'}, None)
        self.assertEqual(status, 1, output)
        self.assertIn("has no packages=( ... ) list", output)


if __name__ == "__main__":
    unittest.main()
