// A text asset's stored form from the data files: read through the converting reader from a stored
// type tree and data that both come from outside, then through the streamed reader on the same
// bytes. Checks that nothing crashes, hangs or reads outside the data, and that the text never holds
// more bytes than the data (a stored length alone allocates nothing).
//
// Input: see Tests/Fuzz/StoredObjectFuzz.h.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Startup/EngineStartup.h"
#include "Runtime/Mono/TextAsset.h"
#include "Tests/Fuzz/StoredObjectFuzz.h"

namespace TextAssetFuzz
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
} // namespace TextAssetFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace StoredObjectFuzz;
    TextAssetFuzz::InitializeOnce();
    StoredInput input;
    TakeStoredInput(data, size, input);
    TextAsset* asset = Object::Produce<TextAsset>();
    SafeReadInto(*asset, input);
    FUZZ_CHECK(asset->GetScript().size() <= input.bytes.size());
    StreamedReadInto(*asset, input);
    FUZZ_CHECK(asset->GetScript().size() <= input.bytes.size());
    DestroySingleObject(asset);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
int main(int argc, char** argv)
{
    using namespace StoredObjectFuzz;
    using namespace SerializeFuzzSeeds;
    LLVMFuzzerInitialize(&argc, &argv);
    TextAssetFuzz::InitializeOnce();
    const std::string folder = argc > 1 ? argv[1] : ".";
    TextAsset* asset = Object::Produce<TextAsset>();
    asset->SetName("levels");
    asset->SetScript(core::string("span,load\n12,3.5\n\0zero inside", 29));
    TypeTree tree;
    Bytes stored;
    DescribeAndWrite(*asset, tree, stored);
    bool ok = WriteSeed(folder, "seed-text", MakeSeed(tree, stored));
    ok = WriteSeed(folder, "seed-cut-in-half", MakeSeed(tree, Bytes(stored.begin(), stored.begin() + stored.size() / 2))) && ok;
    Bytes huge = stored;
    // The text's length word (after the name, padded to 4) claims nearly 2^31 bytes.
    const size_t lengthAt = 4 + ((6 + 3) & ~size_t(3));
    huge[lengthAt] = 0xf0;
    huge[lengthAt + 1] = 0xff;
    huge[lengthAt + 2] = 0xff;
    huge[lengthAt + 3] = 0x7f;
    ok = WriteSeed(folder, "seed-huge-length", MakeSeed(tree, huge)) && ok;
    DestroySingleObject(asset);
    return ok ? 0 : 1;
}
#endif
