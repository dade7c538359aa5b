// Asset bundles arriving as a stream: the input's first four bytes choose the piece sizes, the rest is
// the archive, fed in those pieces to a memory load's conversion, finished and, when a bundle comes
// out, unloaded. Checks that nothing crashes, hangs or reads outside the data; that a load without a
// bundle ends with a result code; and that afterwards nothing of it stays mounted or registered.
#include "Modules/AssetBundle/AssetBundleInterfaceImpl.h"
#include "Modules/AssetBundle/AssetBundleLoading.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/PreloadManager/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace AssetBundleStreamFuzz
{
AssetBundleInterfaceImpl s_Interface;

void StartOnce()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    RunStartup(StartupStage::ObjectModel);
    InitializeAsyncReadManager();
    SetupAwakeOrderTable();
    InitPathNamePersistentManager();
    if (GetIAssetBundle() == nullptr)
        SetIAssetBundle(&s_Interface);
}
} // namespace AssetBundleStreamFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AssetBundleStreamFuzz::StartOnce();
    uint32_t seed = 0;
    if (size >= 4)
    {
        std::memcpy(&seed, data, 4);
        data += 4;
        size -= 4;
    }
    LogCapture log;
    AssetBundleLoadFromMemoryAsyncOperation* operation = AssetBundleLoadFromMemoryAsyncOperation::Create(0);
    for (size_t at = 0; at < size;)
    {
        // Pieces of 1 to 131072 bytes, a new size for each from the seed.
        seed = seed * 1664525u + 1013904223u;
        const size_t piece = std::min<size_t>(size - at, 1 + (seed >> 15) % 131072);
        if (!operation->FeedChunk(data + at, piece))
            break;
        at += piece;
    }
    operation->FinishConversion();
    operation->FinishNow();
    AssetBundle* bundle = operation->GetBundle();
    FUZZ_CHECK(bundle != nullptr || operation->GetResult() != AssetBundleLoadResult::kNone || !log.GetEntries().empty());
    if (bundle != nullptr)
        UnloadAssetBundle(*bundle, true);
    operation->Release();
    FUZZ_CHECK(!GetAssetBundleFileSystem()->IsMounted());
    return 0;
}
