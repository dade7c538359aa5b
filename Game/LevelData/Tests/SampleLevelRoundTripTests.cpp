// The committed sample level files (the level-file fuzz corpus) read and written back: the writer's
// bytes must not drift from what the files hold, so a change to the model's readers or writers that
// alters a stored level fails here.
#include "Game/LevelData/ModelFileCodec.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The build names the committed samples; a compile of this file on its own reads them from the source root.
#ifndef QUARN_SAMPLE_LEVEL_FILES
#define QUARN_SAMPLE_LEVEL_FILES "Tests/Fuzz/Corpus/LevelFile"
#endif

namespace GameTests
{
using Brenvik::ModelFileCodec;
using Brenvik::ModelFileResult;
using ScriptRuntime::Ref;

// Files made by hand in a form the writer never makes (children as groups): they write back in the
// writer's form, fixed here by its size and Adler-32.
struct Rewritten
{
    const char* name;
    size_t size;
    uint32_t adler32;
};
const Rewritten kRewritten[] = {
    {"seed-deep-groups", 392691, 0x5F20A658},
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ModelFileCodec, WritesEverySampleLevelBackToTheSameBytesWhenItReadsOk)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(QUARN_SAMPLE_LEVEL_FILES))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int32_t readOk = 0;
    for (const std::filesystem::path& path : files)
    {
        const std::string name = path.filename().string();
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = ReadFile(path);
        Ref<System::Array<uint8_t>> data = System::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), data->Data());
        Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> level;
        Ref<System::Collections::Generic::List<KolvaneProtocolBuffersModel::StringStringPair>> metadata;
        if (ModelFileCodec::Deserialize(data, ScriptRuntime::Out(level), ScriptRuntime::Out(metadata)) != ModelFileResult::Ok)
            continue;
        ++readOk;
        Ref<System::Array<uint8_t>> written;
        ASSERT_EQ(ModelFileCodec::Serialize(level, metadata, ScriptRuntime::Out(written)), ModelFileResult::Ok);
        const std::vector<uint8_t> rewritten(written->Data(), written->Data() + written->Length());
        const auto handMade = std::find_if(std::begin(kRewritten), std::end(kRewritten),
                                           [&](const Rewritten& r) { return name == r.name; });
        if (handMade == std::end(kRewritten))
        {
            EXPECT_EQ(rewritten, bytes);
            continue;
        }
        EXPECT_EQ(rewritten.size(), handMade->size);
        EXPECT_EQ(Ostrevan::Checksum::Adler32Of(rewritten.data(), rewritten.size(), 1), handMade->adler32);
    }
    EXPECT_GE(readOk, 3) << "the samples that read: the full, empty and deep levels at least";
}
} // namespace GameTests
