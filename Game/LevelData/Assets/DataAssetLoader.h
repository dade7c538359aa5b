#pragma once
// The scene's loader of shipped data (level layouts and other data text assets): LoadBytes fetches the asset
// "<prefix><name><extension>" of the data collection through the scene's AssetSource and hands its bytes to the
// callback (null when the asset is missing), logging one line before the request and one on arrival, each with the real
// time since start-up. Also the paths of data files in the data folder and the persistent data folder. The asset source
// is found during initialisation. Main thread.
#include "Game/LevelData/Assets/AssetSource.h"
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
} // namespace Brenvik
