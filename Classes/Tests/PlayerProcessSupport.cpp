#include "Classes/Tests/PlayerProcessSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace PlayerStartupTests
{
std::string MakeTemporaryFolder()
{
    char pattern[] = "/tmp/quarn-player-XXXXXX";
    const char* folder = mkdtemp(pattern);
    return folder != nullptr ? folder : "";
}

ProcessResult RunCommand(const std::string& command)
{
    ProcessResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string InstallPlayer(const std::string& folder)
{
    const char* built = getenv("QUARN_PLAYER");
    if (built == nullptr || *built == '\0')
        return "";
    const std::string program = folder + "/quarn-player";
    if (link(built, program.c_str()) != 0)
        RunCommand("cp '" + std::string(built) + "' '" + program + "'");
    return program;
}

bool WriteDataFolder(const std::string& dataFolder, const std::string& options)
{
    const char* builder = getenv("QUARN_DATA_BUILDER");
    if (builder == nullptr || *builder == '\0')
        return false;
    return RunCommand("ASAN_OPTIONS=detect_leaks=0 '" + std::string(builder) + "' '" + dataFolder + "' " + options)
               .exitCode == 0;
}

InstalledPlayer::~InstalledPlayer()
{
    if (!folder.empty())
        RunCommand("rm -rf '" + folder + "'");
}

testing::AssertionResult InstalledPlayer::Install(PlayerData data, const std::string& builderOptions)
{
    folder = MakeTemporaryFolder();
    if (folder.empty())
        return testing::AssertionFailure() << "no temporary folder could be made";
    if (data != PlayerData::None && mkdir((folder + "/Data").c_str(), 0755) != 0)
        return testing::AssertionFailure() << "cannot make " << folder << "/Data";
    if (data == PlayerData::Built && !WriteDataFolder(folder + "/Data", builderOptions))
        return testing::AssertionFailure() << "the data builder failed (ctest names it in QUARN_DATA_BUILDER)";
    program = InstallPlayer(folder);
    if (program.empty())
        return testing::AssertionFailure() << "QUARN_PLAYER does not name the player program (ctest sets it)";
    return testing::AssertionSuccess();
}

bool TruncateFile(const std::string& path, long keep)
{
    if (keep < 0)
    {
        FILE* file = fopen(path.c_str(), "rb");
        uint8_t header[4] = {};
        const bool read = file != nullptr && fread(header, 1, 4, file) == 4;
        if (file != nullptr)
            fclose(file);
        if (!read)
            return false;
        const long metadataSize =
            (long(header[0]) << 24) | (long(header[1]) << 16) | (long(header[2]) << 8) | header[3];
        keep += 20 + metadataSize; // the header of this format version is 20 bytes
    }
    return truncate(path.c_str(), keep) == 0;
}

GameObject* FindGameObjectNamed(const char* name)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), found);
    for (Object* object : found)
        if (strcmp(object->GetName(), name) == 0)
            return static_cast<GameObject*>(object);
    return nullptr;
}
} // namespace PlayerStartupTests
