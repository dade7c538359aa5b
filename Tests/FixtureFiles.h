#pragma once
// Reading a file a test takes as given (a font of the system's folders, a committed fixture): one
// that is missing or empty fails the test reading it, by name, so a machine without the file's package
// says which file it lacks, and what the test builds from the read is empty, not a read past its end.
// scripts/test's system files check (Tools/PackageCheck) sees that every such file of the system's
// folders comes with a package scripts/install-deps installs.
#include <cstdint>
#include <string>
#include <vector>

namespace FixtureFiles
{
// The file's bytes; empty, with a failure of the running test naming the file, when it cannot be
// read or holds nothing.
std::vector<uint8_t> Read(const std::string& path);
} // namespace FixtureFiles
