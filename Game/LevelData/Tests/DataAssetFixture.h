#pragma once
// A scene with a resource manager holding data text assets a test adds, and a data asset loader (with its
// asset source) that has finished initialising. What the fixture made is destroyed after the test.
#include "Game/LevelData/Assets/DataAssetLoader.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Misc/PreloadManager/ScriptLoadingHooks.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Settings/ResourceManager.h"

#include <string>
#include <vector>

namespace GameTests
{
class DataAssetFixture : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        InstallScriptLoadingHooks();
        m_Resources = Object::Produce<ResourceManager>();
        SetManagerInContext(kResourceManagerSlot, m_Resources);
        // The asset source is found from the loader's own object.
        Ref<QuarnEngine::GameObject> loader = Make("loader");
        loader->AddComponent<Brenvik::AssetSource>();
        m_Loader = loader->AddComponent<Brenvik::DataAssetLoader>();
        RunFrames(3);
        m_Log.Clear();
    }
    void TearDown() override
    {
        SetAsyncOperationHooks(nullptr);
        SetManagerInContext(kResourceManagerSlot, nullptr);
        DestroySingleObject(m_Resources);
        for (TextAsset* text : m_Texts)
            DestroySingleObject(text);
        SimulationSceneFixture::TearDown();
    }
    // The data asset the loader fetches for the name.
    void AddAsset(const char* name, const std::string& bytes)
    {
        TextAsset* text = Object::Produce<TextAsset>();
        const std::string assetName = std::string("level_") + name + ".bytes";
        text->SetName(assetName.c_str());
        text->SetScript(core::string(bytes.data(), bytes.size()));
        m_Resources->AddContainerEntry(core::string(("data/" + assetName).c_str()), PPtr<Object>(text->GetInstanceID()));
        m_Texts.push_back(text);
    }
    void RunFrames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
            RunFrame();
    }
    // Runs frames until done answers true (at most 200), then three more.
    template <class Done> void RunUntil(Done done)
    {
        for (int frame = 0; frame < 200 && !done(); ++frame)
            RunFrame();
        RunFrames(3);
    }
    // The messages of the captured plain log lines.
    std::vector<std::string> LogLines()
    {
        std::vector<std::string> lines;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            if (entry.type == LogType::Log)
                lines.push_back(entry.message.c_str());
        return lines;
    }

    std::vector<TextAsset*> m_Texts;
    ResourceManager* m_Resources = nullptr;
    Ref<Brenvik::DataAssetLoader> m_Loader;
};
} // namespace GameTests
