// Runs a fuzz target over committed inputs without libFuzzer, so the sanitizer build replays its
// corpus under ctest. Usage: <program> FOLDER|FILE... ; fails when no input was found.
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace FuzzReplay
{
bool RunFile(const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    // A new block of exactly the input's size, as libFuzzer gives it.
    std::vector<uint8_t> exact(bytes);
    LLVMFuzzerTestOneInput(exact.data(), exact.size());
    return true;
}

size_t RunPath(const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return 0;
    if (!S_ISDIR(info.st_mode))
        return RunFile(path) ? 1 : 0;
    size_t count = 0;
    if (DIR* folder = opendir(path.c_str()))
    {
        while (dirent* item = readdir(folder))
            if (item->d_name[0] != '.')
                count += RunPath(path + "/" + item->d_name);
        closedir(folder);
    }
    return count;
}
} // namespace FuzzReplay

int main(int argc, char** argv)
{
    LLVMFuzzerInitialize(&argc, &argv);
    size_t count = 0;
    for (int i = 1; i < argc; ++i)
        count += FuzzReplay::RunPath(argv[i]);
    printf("replayed %zu inputs\n", count);
    return count > 0 ? 0 : 1;
}
