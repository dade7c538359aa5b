#pragma once
// The game's source of shipped assets (text assets). LoadAssetRoutine is a routine
// that asks the resources for "<collection>/<asset name>", waits for the request and hands the text
// asset to the callback; a missing asset logs one error naming asset and collection and hands null.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/ResourceRequest.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;
using TextAssetCallback = System::Action<Ref<QuarnEngine::TextAsset>>;

// The text as UTF-8; null reads as empty.
std::string TextOf(const Ref<System::String>& text);

class AssetSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(AssetSource, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Collections::IEnumerator> LoadAssetRoutine(Ref<System::String> collection, Ref<System::String> assetName,
                                                           Ref<TextAssetCallback> onLoaded);
};

// The routine of AssetSource.LoadAssetRoutine: yields the request, then calls back. Reset is not supported.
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
