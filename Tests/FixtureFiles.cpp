/*
 * Reads a whole file into memory; a missing or empty one adds a non-fatal test failure, so the
 * caller still gets a vector.
 */
#include "Tests/FixtureFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace FixtureFiles
{
std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
    // An unopened file also leaves bytes empty, so this test must come first.
    if (!in.is_open())
        ADD_FAILURE() << "the fixture file " << path << " is missing or cannot be read";
    else if (bytes.empty())
        ADD_FAILURE() << "the fixture file " << path << " is empty";
    return bytes;
}
} // namespace FixtureFiles
