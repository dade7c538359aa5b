#pragma once
// The routine of DataAssetLoader.LoadBytes: logs, then runs the asset source's routine, whose arrival logs and calls
// back with the bytes. Reset is not supported. Main thread.
#include "Game/LevelData/Assets/AssetSource.h"
#include "Game/LevelData/Assets/DataAssetLoader.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
