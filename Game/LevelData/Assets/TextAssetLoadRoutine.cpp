#include "Game/LevelData/Assets/TextAssetLoadRoutine.h"

#include "Game/LevelData/Assets/AssetSource.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

#include <string>

namespace Brenvik
{
void TextAssetLoadRoutine::Ctor(Ref<System::String> collection_, Ref<System::String> assetName_, Ref<TextAssetCallback> onLoaded_)
{
    System::Object::Ctor();
    collection = collection_;
    assetName = assetName_;
    onLoaded = onLoaded_;
}

bool TextAssetLoadRoutine::MoveNext()
{
    switch (state)
    {
    case 0:
        state = -1;
        request = QuarnEngine::Resources::LoadAsync<QuarnEngine::TextAsset>(
            System::String::FromUtf8(TextOf(collection) + "/" + TextOf(assetName)));
        current = request;
        state = 1;
        return true;
    case 1:
    {
        state = -1;
        current = Ref<System::Object>();
        Ref<QuarnEngine::TextAsset> asset;
        if (!request.IsNull())
            asset = ScriptRuntime::Cast<QuarnEngine::TextAsset>(request->get_asset().Get());
        if (asset.IsNull())
            QuarnEngine::Debug::LogError(System::String::FromUtf8("Asset \"" + TextOf(assetName) + "\" not found in the collection \"" +
                                                                  TextOf(collection) + "\""));
        if (!onLoaded.IsNull())
            onLoaded->Invoke(asset);
        return false;
    }
    default:
        return false;
    }
}

void TextAssetLoadRoutine::Reset()
{
    ScriptRuntime::ThrowNotSupported("Specified method is not supported.");
}
} // namespace Brenvik
