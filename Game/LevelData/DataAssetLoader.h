#pragma once
// The scene's loader of shipped data (level layouts and other data text assets): LoadBytes fetches the
// asset "<prefix><name><extension>" of the data collection through the scene's AssetSource and hands
// its bytes to the callback (null when the asset is missing), logging one line before the request and
// one on arrival, each with the real time since start-up. Also the paths of data files in the data
// folder and the persistent data folder. The asset source is found during initialisation. Main thread.
#include "Game/LevelData/AssetSource.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
using BytesCallback = System::Action<Ref<System::Array<uint8_t>>>;

class DataAssetLoader final : public Ostrevan::Singleton<DataAssetLoader>
{
    SCRIPT_CLASS(DataAssetLoader, Ostrevan::Singleton<DataAssetLoader>)

public:
    Ref<System::Object> OnInitialize() override;

    Ref<Ostrevan::RoutineHandle> LoadBytes(Ref<System::String> name, Ref<BytesCallback> onLoaded);
    Ref<System::Collections::IEnumerator> LoadBytesRoutine(Ref<System::String> name, Ref<BytesCallback> onLoaded);

    // The data folder followed by "/Data".
    static Ref<System::String> DataFolderPath();
    // "<persistent data folder>/<name>.bytes"; a null name counts as empty.
    static Ref<System::String> PersistentFilePath(Ref<System::String> name);

    // The asset name of a requested name; a null name counts as empty.
    SCRIPT_HIDDEN static Ref<System::String> AssetNameOf(const Ref<System::String>& name);
    SCRIPT_HIDDEN static void LogTiming(const char* text, const Ref<System::String>& assetName);

    Ref<AssetSource> assetSource;
};

// The routine of DataAssetLoader.LoadBytes: logs, then runs the asset source's routine, whose arrival logs
// and calls back with the bytes. Reset is not supported.
class DataAssetLoadRoutine final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(DataAssetLoadRoutine, System::Object)

public:
    void Ctor(Ref<AssetSource> source_, Ref<System::String> name_, Ref<BytesCallback> onLoaded_);
    bool MoveNext() override;
    Ref<System::Object> GetCurrent() override { return current; }
    // Raises NotSupportedException.
    void Reset() override;
    void OnArrived(Ref<QuarnEngine::TextAsset> asset);

    bool started = false;
    Ref<System::Object> current;
    Ref<AssetSource> source;
    Ref<System::String> assetName;
    Ref<BytesCallback> onLoaded;
};
} // namespace Brenvik
