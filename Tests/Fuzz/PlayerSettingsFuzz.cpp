// The player settings as stored data (the first record of "globalgamemanagers"): read through the
// converting reader from a stored type tree and data that both come from outside, and through the
// streamed reader as if the data had the current layout; then made consistent and woken. Checks that
// nothing crashes, hangs or reads outside the data, and that the consistency repair leaves what its
// readers rely on: six stack-trace entries, a colour space of 0 or 1, a pixel density in 30..1000.
//
// Input: options byte (bit 0: swap bytes), the tree blob's byte count (UInt32, little-endian), the
// blob, then the settings data to the end.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/BaseClasses/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/BaseClasses/Serialize/TypeTree.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>

namespace PlayerSettingsFuzz
{
void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeSafeBinaryReadConversions();
}

void CheckRepaired(PlayerSettings& settings)
{
    settings.CheckConsistency();
    FUZZ_CHECK(settings.m_StackTraceTypes.size() == PlayerSettings::kStackTraceTypeCount);
    FUZZ_CHECK(settings.GetColorSpace() == 0 || settings.GetColorSpace() == 1);
    FUZZ_CHECK(settings.targetPixelDensity >= 30 && settings.targetPixelDensity <= 1000);
    FUZZ_CHECK(settings.xboxOnePresentImmediateThreshold <= 100);
    settings.AwakeFromLoad(AwakeFromLoadMode::Default);
    for (int orientation = 0; orientation < 4; ++orientation)
        settings.GetAutorotationAllowed(orientation);
    settings.GetSplashScreenSettings().GetOverlayOpacity();
}
} // namespace PlayerSettingsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace PlayerSettingsFuzz;
    InitializeOnce();
    if (size < 5)
        return 0;
    const InstructionFlags flags = (data[0] & 1) != 0 ? kTransferSwapBytes : 0;
    uint32_t blobSize = 0;
    std::memcpy(&blobSize, data + 1, 4);
    data += 5;
    size -= 5;
    if (blobSize > size)
        blobSize = static_cast<uint32_t>(size);
    dynamic_array<uint8_t> bytes(kMemTest);
    bytes.assign(data + blobSize, data + size);

    TypeTree tree;
    const uint8_t* cursor = data;
    if (TypeTree_ReadBlob(tree, cursor, data + blobSize, 19, false))
    {
        PlayerSettings* settings = Object::Produce<PlayerSettings>();
        settings->Reset();
        SafeBinaryRead read;
        CachedReader& reader = read.InitSafeRead(tree.Root(), 0, bytes.size(), flags, kMemTest);
        MemoryCacheReader source(bytes);
        reader.InitRead(source, 0, bytes.size());
        settings->TransferSafeRead(read);
        FUZZ_CHECK(reader.End() <= bytes.size());
        CheckRepaired(*settings);
        DestroySingleObject(settings);
    }

    PlayerSettings* streamed = Object::Produce<PlayerSettings>();
    streamed->Reset();
    {
        StreamedBinaryRead read(0, kMemTest);
        MemoryCacheReader source(bytes);
        read.GetCachedReader().InitRead(source, 0, bytes.size());
        streamed->TransferRead(read);
        FUZZ_CHECK(read.GetCachedReader().End() <= bytes.size());
    }
    CheckRepaired(*streamed);
    DestroySingleObject(streamed);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

int main(int argc, char** argv)
{
    using namespace PlayerSettingsFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    PlayerSettings* settings = Object::Produce<PlayerSettings>();
    settings->Reset();
    settings->productName = "Quarn";
    settings->m_StackTraceTypes.assign({0, 2, 1, 0, 2, 1});
    SplashScreenLogo logo;
    logo.duration = 3.0f;
    settings->GetSplashScreenSettings().m_SplashScreenLogos.push_back(logo);
    TypeTree tree;
    Bytes data;
    StoredObjectFuzz::DescribeAndWrite(*settings, tree, data);
    const auto seed = [&](const TypeTree& stored, const Bytes& data) {
        Bytes blob;
        AppendBlob(stored, blob, true, false);
        Bytes out{0};
        Put(out, static_cast<uint32_t>(blob.size()), false);
        out.insert(out.end(), blob.begin(), blob.end());
        out.insert(out.end(), data.begin(), data.end());
        return out;
    };
    bool ok = WriteSeed(folder, "seed-reset-record", seed(tree, data));
    TypeTree old = tree;
    old.GetData().m_Nodes[0].m_Version = 12; // the former splash colour may apply
    ok = WriteSeed(folder, "seed-version-12", seed(old, data)) && ok;
    ok = WriteSeed(folder, "seed-cut-in-half", seed(tree, Bytes(data.begin(), data.begin() + data.size() / 2))) && ok;
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
#endif
