#include "Game/LevelData/Assets/DataAssetLoader.h"

#include "Game/LevelData/Assets/DataAssetLoadRoutine.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <cstdio>
#include <string>

namespace Brenvik
{
namespace DataAssetLoaderTexts
{
constexpr const char* kCollection = "data";
constexpr const char* kAssetPrefix = "level_";
constexpr const char* kExtension = ".bytes";
constexpr const char* kDataFolderSuffix = "/Data";
} // namespace DataAssetLoaderTexts

Ref<System::Object> DataAssetLoader::OnInitialize()
{
    return Ostrevan::RoutineSet::Of(Ostrevan::Singleton<DataAssetLoader>::OnInitialize(),
                                    ResolveComponent<AssetSource>(this, assetSource));
}

Ref<Ostrevan::RoutineHandle> DataAssetLoader::LoadBytes(Ref<System::String> name, Ref<BytesCallback> onLoaded)
{
    return StartRoutine(LoadBytesRoutine(name, onLoaded));
}

Ref<System::Collections::IEnumerator> DataAssetLoader::LoadBytesRoutine(Ref<System::String> name, Ref<BytesCallback> onLoaded)
{
    return ScriptRuntime::New<DataAssetLoadRoutine>(assetSource, name, onLoaded);
}

Ref<System::String> DataAssetLoader::DataFolderPath()
{
    return System::String::FromUtf8(TextOf(QuarnEngine::Application::get_dataPath()) + DataAssetLoaderTexts::kDataFolderSuffix);
}

Ref<System::String> DataAssetLoader::PersistentFilePath(Ref<System::String> name)
{
    return System::String::FromUtf8(TextOf(QuarnEngine::Application::get_persistentDataPath()) + "/" + TextOf(name) +
                                    DataAssetLoaderTexts::kExtension);
}

Ref<System::String> DataAssetLoader::AssetNameOf(const Ref<System::String>& name)
{
    return System::String::FromUtf8(DataAssetLoaderTexts::kAssetPrefix + TextOf(name) + DataAssetLoaderTexts::kExtension);
}

void DataAssetLoader::LogTiming(const char* format, const Ref<System::String>& assetName)
{
    char line[512];
    std::snprintf(line, sizeof line, format, static_cast<double>(QuarnEngine::Time::get_realtimeSinceStartup()),
                  TextOf(assetName).c_str(), DataAssetLoaderTexts::kCollection);
    QuarnEngine::Debug::Log(System::String::FromUtf8(line));
}
} // namespace Brenvik
