#pragma once
// The game's source of shipped assets (text assets). LoadAssetRoutine is a routine that asks the resources for
// "<collection>/<asset name>", waits for the request and hands the text asset to the callback; a missing asset logs one
// error naming asset and collection and hands null. Main thread.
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
} // namespace Brenvik
