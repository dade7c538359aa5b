// The boot configuration as start-up reads it: a "boot.config" text, straight or through a file
// (which takes the heap path past 1998 bytes), then command-line arguments merged after it.
// Checks every key, value and key order against a plain reading of the rules (BootConfigModel.h),
// that key names stay unique ignoring ASCII case, and every typed parameter read of every value
// against the model's conversions.
//
// Input: flags byte, the text up to a NUL byte, then arguments separated by NUL bytes.
#include "Tests/Fuzz/BootConfigModel.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/BootParameter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace BootConfigFuzz
{
constexpr size_t kMaxArguments = 64;

// One scratch file per process for the file path; removed at exit.
const char* ScratchFilePath()
{
    static std::string s_Path;
    if (s_Path.empty())
    {
        char pattern[] = "/tmp/quarn-bootconfig-fuzz-XXXXXX";
        const int descriptor = mkstemp(pattern);
        FUZZ_CHECK(descriptor >= 0);
        close(descriptor);
        s_Path = pattern;
        atexit([] { unlink(s_Path.c_str()); });
    }
    return s_Path.c_str();
}

std::string SwapCase(const std::string& name)
{
    std::string swapped = name;
    for (char& c : swapped)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return swapped;
}

void CheckParameters(const BootConfig& config, const char* key, size_t index)
{
    namespace Model = BootConfigModel;
    const char* text = config.GetValue(key, index);
    const BootParameter<bool> flag(config, key, false);
    const BootParameter<bool> flagOn(config, key, true);
    FUZZ_CHECK(flag.Get(index) == Model::ToBool(text).value_or(false));
    FUZZ_CHECK(flagOn.Get(index) == Model::ToBool(text).value_or(true));
    const BootParameter<int32_t> number(config, key, -77);
    FUZZ_CHECK(number.Get(index) == Model::ToInt32(text).value_or(-77));
    const BootParameter<uint32_t> count(config, key, 77u);
    FUZZ_CHECK(count.Get(index) == Model::ToUInt32(text).value_or(77u));
    const BootParameter<const char*> string(config, key, "default");
    FUZZ_CHECK(string.Get(index) == text);
}

void CheckAgainstModel(const BootConfig& config, const BootConfigModel::Config& model)
{
    FUZZ_CHECK(config.GetKeyCount() == model.keys.size());
    FUZZ_CHECK(config.GetKeyName(model.keys.size()) == nullptr);
    for (size_t k = 0; k < model.keys.size(); ++k)
    {
        const BootConfigModel::Key& key = model.keys[k];
        const char* name = config.GetKeyName(k);
        FUZZ_CHECK(name != nullptr && key.name == name);
        FUZZ_CHECK(config.HasKey(SwapCase(key.name).c_str()));
        FUZZ_CHECK(config.GetValueCount(name) == key.values.size());
        for (size_t v = 0; v < key.values.size(); ++v)
        {
            const char* value = config.GetValue(SwapCase(key.name).c_str(), v);
            FUZZ_CHECK(value != nullptr && key.values[v] == value);
        }
        FUZZ_CHECK(config.GetValue(name, key.values.size()) == nullptr);
        for (size_t v = 0; v <= key.values.size() && v < 4; ++v)
            CheckParameters(config, name, v);
    }
    const BootParameter<int32_t> absent(config, "\x01 no such key", 5);
    FUZZ_CHECK(config.HasKey("\x01 no such key") == (model.Find("\x01 no such key") != nullptr));
    if (!config.HasKey("\x01 no such key"))
        FUZZ_CHECK(absent.Get() == 5);
}
} // namespace BootConfigFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace BootConfigFuzz;
    FuzzInput input(data, size);
    const uint8_t flags = input.Byte();
    const std::string text = input.Until(0);
    std::vector<std::string> arguments;
    while (!input.IsEmpty() && arguments.size() < kMaxArguments)
        arguments.push_back(input.Until(0));
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());

    BootConfigModel::Config model;
    model.ReadText(text);
    model.AddArguments(arguments);

    BootConfig config;
    config.InitFromText(argv.data(), argv.size(), text.c_str());
    CheckAgainstModel(config, model);

    // Arguments alone, merged into what is there: the same keys once more, values replaced.
    BootConfigModel::Config twice = model;
    twice.AddArguments(arguments);
    config.AddArguments(argv.data(), argv.size());
    CheckAgainstModel(config, twice);

    if (flags & 1)
    {
        FILE* file = fopen(ScratchFilePath(), "wb");
        FUZZ_CHECK(file != nullptr);
        // Text repeated past the stack buffer when asked, so both reading paths are taken.
        std::string contents = text;
        if ((flags & 2) && !text.empty())
            while (contents.size() < 2100)
                contents += "\n" + text;
        FUZZ_CHECK(fwrite(contents.data(), 1, contents.size(), file) == contents.size());
        fclose(file);
        BootConfigModel::Config fromFile;
        fromFile.ReadText(contents);
        fromFile.AddArguments(arguments);
        FUZZ_CHECK(BootConfig::InitFromFile(argv.data(), argv.size(), "%s", ScratchFilePath()));
        CheckAgainstModel(GetBootConfig(), fromFile);
        GetBootConfig().Clear();
    }
    return 0;
}
