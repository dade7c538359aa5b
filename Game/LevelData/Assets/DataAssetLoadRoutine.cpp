#include "Game/LevelData/Assets/DataAssetLoadRoutine.h"

#include "Game/LevelData/Assets/DataAssetLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
namespace DataAssetLoadRoutineTexts
{
constexpr const char* kCollection = "data";
constexpr const char* kRequested = "Data asset: %.3f s, requesting \"%s\" from \"%s\"";
constexpr const char* kArrived = "Data asset: %.3f s, \"%s\" from \"%s\" arrived";
} // namespace DataAssetLoadRoutineTexts

void DataAssetLoadRoutine::Ctor(Ref<AssetSource> source_, Ref<System::String> name_, Ref<BytesCallback> onLoaded_)
{
    System::Object::Ctor();
    source = source_;
    assetName = DataAssetLoader::AssetNameOf(name_);
    onLoaded = onLoaded_;
}

bool DataAssetLoadRoutine::MoveNext()
{
    if (started)
    {
        current = Ref<System::Object>();
        return false;
    }
    started = true;
    DataAssetLoader::LogTiming(DataAssetLoadRoutineTexts::kRequested, assetName);
    if (source.IsNull())
        ScriptRuntime::ThrowNullReference();
    current = source->LoadAssetRoutine(System::String::FromUtf8(DataAssetLoadRoutineTexts::kCollection), assetName,
                                       TextAssetCallback::Bind<&DataAssetLoadRoutine::OnArrived>(this));
    return true;
}

void DataAssetLoadRoutine::Reset()
{
    ScriptRuntime::ThrowNotSupported("Specified method is not supported.");
}

void DataAssetLoadRoutine::OnArrived(Ref<QuarnEngine::TextAsset> asset)
{
    DataAssetLoader::LogTiming(DataAssetLoadRoutineTexts::kArrived, assetName);
    if (!onLoaded.IsNull())
        onLoaded->Invoke(asset.IsNull() ? Ref<System::Array<uint8_t>>() : asset->get_bytes());
}
} // namespace Brenvik
