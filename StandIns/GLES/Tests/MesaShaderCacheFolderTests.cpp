#include "StandIns/GLES/MesaShaderCacheFolder.h"

#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace MesaShaderCacheFolderTests
{
// A folder of the test's own in the temporary folder, removed at scope end.
struct ScratchCacheFolder
{
    ScratchCacheFolder() : path(TestFolders::TemporaryFolder() + "/mesa-cache-check")
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchCacheFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(MesaShaderCacheFolder, NamesTheFolderMesaUsesInItsOrderWhenTheVariablesAreSet)
{
    ScratchCacheFolder scratch;
    const std::string a = scratch.path + "/a";
    const std::string b = scratch.path + "/b";
    const std::string bSlash = b + "/";
    struct Case
    {
        const char* name;
        MesaShaderCacheEnvironment environment;
        std::string folder;
    };
    const Case cases[] = {
        {"its own variable first", {nullptr, a.c_str(), b.c_str(), "/home/x"}, a + "/mesa_shader_cache"},
        {"then XDG_CACHE_HOME, a slash at the end dropped", {nullptr, nullptr, bSlash.c_str(), "/home/x"},
         b + "/mesa_shader_cache"},
        {"an empty variable counts as unset", {nullptr, "", b.c_str(), "/home/x"}, b + "/mesa_shader_cache"},
        {"then the home folder's .cache", {nullptr, nullptr, nullptr, scratch.path.c_str()},
         scratch.path + "/.cache/mesa_shader_cache"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const MesaShaderCacheFolderCheck check = CheckMesaShaderCacheFolder(c.environment);
        EXPECT_EQ(check.folder, c.folder);
        // The scratch folder is writable, and the folders below it can be made.
        EXPECT_EQ(check.state, MesaShaderCacheFolderState::Usable);
    }
}

// Mesa's own reading of its switch: the words that turn the cache off, and the texts that leave it on.
TEST(MesaShaderCacheFolder, ChecksNothingWhenTheEnvironmentTurnedTheCacheOff)
{
    ScratchCacheFolder scratch;
    struct Case
    {
        const char* disable;
        bool off;
    };
    const Case cases[] = {{"1", true},    {"true", true},  {"YES", true}, {"y", true},  {"0", false},
                          {"false", false}, {"no", false}, {"2", false},  {"", false}, {nullptr, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.disable != nullptr ? c.disable : "(unset)");
        const MesaShaderCacheFolderCheck check =
            CheckMesaShaderCacheFolder({c.disable, nullptr, scratch.path.c_str(), nullptr});
        EXPECT_EQ(check.state, c.off ? MesaShaderCacheFolderState::Off : MesaShaderCacheFolderState::Usable);
        EXPECT_EQ(check.folder.empty(), c.off);
    }
}

TEST(MesaShaderCacheFolder, RefusesAFolderThatCannotBeMadeWhenAFileStandsInItsPath)
{
    ScratchCacheFolder scratch;
    const std::string file = scratch.path + "/file";
    std::ofstream(file) << "not a folder";
    for (const std::string& base : {file, file + "/below"})
    {
        SCOPED_TRACE(base);
        const MesaShaderCacheFolderCheck check = CheckMesaShaderCacheFolder({nullptr, nullptr, base.c_str(), nullptr});
        EXPECT_EQ(check.state, MesaShaderCacheFolderState::NotWritable);
        EXPECT_EQ(check.folder, base + "/mesa_shader_cache");
    }
}
} // namespace MesaShaderCacheFolderTests
