/*
 * Lets the level model tests work with bare message bytes while still going through the
 * serializer's document calls. WriteMessage strips the count that WriteDocument puts in front, and
 * ReadMessage adds one before calling ReadDocument. A global test environment brings up the script
 * runtime and registers the scripts before the first test runs.
 */
#include "Libraries/LevelModel/Tests/LevelModelTestSupport.h"

#include "Libraries/LevelModel/LevelModelModule.h"
#include "Libraries/LevelModel/Serialization/TessarineSerializer.h"
#include "Startup/EngineStartup.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"

#include <gtest/gtest.h>

namespace LevelModelTests
{
namespace
{
class Environment : public testing::Environment
{
public:
    void SetUp() override
    {
        // A failed startup leaves SetUp here, so the runtime steps below never run without it.
        ASSERT_TRUE(RunStartup(StartupStage::ObjectModel, StartupOptions{}));
        ScriptRuntime::Initialize();
        ScriptRuntime::RegisterImage("QuarnEngine.dll");
        QuarnEngine::RegisterCoreModuleScripts();
        KolvaneProtocolBuffersModel::RegisterLevelModelScripts();
    }
};
// Registered during static initialization, ahead of the test run; googletest takes ownership and
// deletes the object.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);

constexpr size_t kCountBytes = 4;
} // namespace

Bytes WriteMessage(const Ref<System::Object>& value, const Ref<System::Type>& type)
{
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>();
    ScriptRuntime::New<KolvaneProtocolBuffersModel::TessarineSerializer>()->WriteDocument(stream, value, type);
    Ref<System::Array<uint8_t>> document = stream->ToArray();
    const uint8_t* data = document->Data();
    // Only the top byte needs the cast: shifted by 24 as an int it could reach the sign bit, while
    // the lower three always fit.
    const uint32_t count = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(count + kCountBytes, static_cast<size_t>(document->Length())) << "the count is the message's length";
    return Bytes(data + kCountBytes, data + document->Length());
}

// The count always matches the message, so a malformed error comes from the message's own bytes.
// An empty message becomes four zero bytes and is read as a message, not as the end of the stream.
Ref<System::Object> ReadMessage(const Bytes& message, const Ref<System::Type>& type)
{
    const uint32_t count = static_cast<uint32_t>(message.size());
    Bytes document{static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count >> 16),
                   static_cast<uint8_t>(count >> 24)};
    document.insert(document.end(), message.begin(), message.end());
    Ref<System::Array<uint8_t>> bytes = System::Array<uint8_t>::New(static_cast<int32_t>(document.size()));
    std::copy(document.begin(), document.end(), bytes->Data());
    Ref<System::IO::MemoryStream> stream = ScriptRuntime::New<System::IO::MemoryStream>(bytes, false);
    return ScriptRuntime::New<KolvaneProtocolBuffersModel::TessarineSerializer>()->ReadDocument(stream, type);
}

// Encodes seven bits per byte, lowest group first, with the high bit set while more follow. 300
// gives AC 02: the low group 0x2C gets the high bit, then 2 remains. The loop tests at its end so
// that 0 still yields one byte.
Bytes Varint(uint64_t value)
{
    Bytes bytes;
    do
    {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        if (value != 0)
            byte |= 0x80;
        bytes.push_back(byte);
    } while (value != 0);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Ref<System::String> Utf8(std::string_view text)
{
    return System::String::FromUtf8(text);
}
} // namespace LevelModelTests
