#include "Game/LevelData/Assets/AssetSource.h"

#include "Game/LevelData/Assets/TextAssetLoadRoutine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Resources.h"

#include <string>

namespace Brenvik
{
std::string TextOf(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}

Ref<System::Collections::IEnumerator> AssetSource::LoadAssetRoutine(Ref<System::String> collection, Ref<System::String> assetName,
                                                                    Ref<TextAssetCallback> onLoaded)
{
    return ScriptRuntime::New<TextAssetLoadRoutine>(collection, assetName, onLoaded);
}
} // namespace Brenvik
