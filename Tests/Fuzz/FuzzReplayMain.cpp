// Replays fuzz inputs without libFuzzer, inside the normal sanitizer build: `FuzzReplay <target>
// <folders or files...>` sends every regular file in the folders (or the files) once through the
// named target's LLVMFuzzerTestOneInput, in name order. A broken property aborts, so a replay that
// returns 0 passed every input. Finding no input at all fails: a corpus that went missing must not
// pass as empty; so does a target name the replay does not hold.
#include "Tests/Fuzz/FuzzReplayTargets.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace FuzzReplay
{
std::vector<std::filesystem::path> InputsOf(const char* argument)
{
    std::vector<std::filesystem::path> inputs;
    const std::filesystem::path path(argument);
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
    {
        for (const auto& item : std::filesystem::directory_iterator(path, error))
            if (item.is_regular_file())
                inputs.push_back(item.path());
        std::sort(inputs.begin(), inputs.end());
    }
    else if (std::filesystem::is_regular_file(path, error))
        inputs.push_back(path);
    else
        fprintf(stderr, "%s: no such file or folder\n", argument);
    return inputs;
}

} // namespace FuzzReplay

int main(int argc, char** argv)
{
    const FuzzReplayTarget* target = argc > 1 ? FindFuzzReplayTarget(argv[1]) : nullptr;
    if (target == nullptr)
    {
        fprintf(stderr, "usage: %s <target> <folders or files...>;", argv[0]);
        PrintFuzzReplayTargets(" targets:");
        return 1;
    }
    LLVMFuzzerInitialize(&argc, &argv);
    size_t replayed = 0;
    for (int i = 2; i < argc; ++i)
    {
        for (const std::filesystem::path& input : FuzzReplay::InputsOf(argv[i]))
        {
            std::ifstream file(input, std::ios::binary);
            const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // A block of exactly the input's size, so reading past its end is caught.
            std::vector<uint8_t> exact(bytes.begin(), bytes.end());
            exact.shrink_to_fit();
            target->run(exact.data(), exact.size());
            ++replayed;
        }
    }
    printf("replayed %zu inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
