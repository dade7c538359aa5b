#pragma once
// The routine of AssetSource.LoadAssetRoutine: yields the request, then calls back. Reset is not supported. Main
// thread.
#include "Game/LevelData/Assets/AssetSource.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/ResourceRequest.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;

class TextAssetLoadRoutine final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(TextAssetLoadRoutine, System::Object)

public:
    void Ctor(Ref<System::String> collection_, Ref<System::String> assetName_, Ref<TextAssetCallback> onLoaded_);
    bool MoveNext() override;
    Ref<System::Object> GetCurrent() override { return current; }
    // Raises NotSupportedException.
    void Reset() override;

    int32_t state = 0; // 0 before the request, 1 waiting for it, -1 finished
    Ref<System::Object> current;
    Ref<System::String> collection;
    Ref<System::String> assetName;
    Ref<TextAssetCallback> onLoaded;
    Ref<QuarnEngine::ResourceRequest> request;
};
} // namespace Brenvik
