// The realtime GI frame step over a scene of 64 systems (4 x 4 texels each, side by side in one 32 x 32
// atlas) lit by one directional light whose intensity changes every frame: the runtime manager's
// Update (the scene light set heard of the change, the light converted and its one removal and one
// addition sent, worker properties, the solve, the upload of the changed atlas), against its peer, the
// lighting kit's update manager driven directly with the same two light commands and one solve. Goal: the
// manager's step within 1.1x of the kit driven directly (its own work, the light set and conversion, the
// worker properties and the upload, a tenth of the kit's at most); the figure beside it is the step's share
// of a 60 Hz frame.
// The scene's GI data is written by the GI data writer into a memory file system; lights are converted
// by a converter of this program (scripts do not run here) and the render pipeline's answer for
// realtime bakes is the settings' own switch. Each frame is checked once outside the timed loop: the kit
// holds the one light and every frame solved. Interleaved repetitions, medians; `--check-goals` times
// both by turns and reports the ratio.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/GI/SceneLights.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/LightingKit/UpdateManager.h"
#include "Startup/EngineStartup.h"
#include "Tools/GIDataWriter/GIDataWriter.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace GIFrameBench
{
constexpr const char* kFolder = "gibench:/Levels/GI/Bench";
constexpr int32_t kScene = 3;
constexpr int32_t kSystems = 64;
constexpr int32_t kSystemSide = 4;
constexpr int32_t kAtlasSide = 32;
constexpr int32_t kGITextureFormat = 22; // shared-exponent output
constexpr uint8_t kDirectionalRecordType = 0;
constexpr double kFrameMicroseconds = 1e6 / 60.0;
const char* const kLightComponents[] = {"Transform", "Light", nullptr};

float g_Intensity = 1.0f;

// The record the script side would write for the scene's one light: white, facing down, realtime.
bool WriteRecords(Light* const* lights, size_t count, LightDataGI* records)
{
    for (size_t i = 0; i < count; ++i)
    {
        records[i].SetInstanceID(lights[i] != nullptr ? lights[i]->GetInstanceID() : 0);
        const float colour[4] = {1.0f, 1.0f, 1.0f, g_Intensity};
        std::memcpy(records[i].bytes + 20, colour, sizeof(colour));
        const float facingDown[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(records[i].bytes + 36, facingDown, sizeof(facingDown));
        records[i].bytes[84] = kDirectionalRecordType;
        records[i].bytes[85] = 0;
    }
    return true;
}

bool SettingsSwitchAlone(const GISettings& settings)
{
    return settings.m_EnableRealtimeLightmaps;
}

Hash128 H(uint64_t low, uint64_t high = 0)
{
    return GIDataWriter::MakeHash(low, high);
}

class Scene
{
public:
    Scene() : m_FileSystem("gibench:/")
    {
        CheckResult(RunStartup(StartupStage::ObjectModel), "the engine did not start");
        SetGfxDevice(&m_Device);
        GetGraphicsCaps().m_NPOTSupport = 2;
        GetGraphicsCaps().m_MaxTextureSize = 16384;
        for (uint32_t& usages : GetGraphicsCaps().m_FormatUsages)
            usages = ~0u;
        CheckResult(GetFileSystem().Mount(&m_FileSystem), "the memory file system did not mount");
        SetGITextureFormat(kGITextureFormat);
        m_Settings = Object::Produce<LightmapSettings>();
        m_Settings->Reset();
        m_Settings->SetLightmapsMode(0);
        m_Settings->GetGISettings().m_EnableRealtimeLightmaps = true;
        m_Graphics = Object::Produce<GraphicsSettings>();
        m_Graphics->Reset();
        SetManagerInContext(kLightmapSettingsSlot, m_Settings);
        SetManagerInContext(kGraphicsSettingsSlot, m_Graphics);
        EnlightenRuntimeManager::SetRealtimeGIQuery(&SettingsSwitchAlone);
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        m_Manager->SetProcessorCount(2);
        m_Manager->GetSceneLightSource().SetRequestLights(&WriteRecords);
        CheckResult(m_Manager->GetUpdateManager() != nullptr, "no update manager");
        WriteSystems();
        CheckResult(m_Manager->LoadSceneData(kScene, kFolder, m_Mapping), "the scene's GI data did not load");
        m_Manager->UpdateFromSceneMapping(kScene, m_Mapping);
        GameObject& gameObject = CreateActiveGameObjectWithComponents("GI sun", kLightComponents);
        m_Light = gameObject.QueryComponent<Light>();
        m_Light->SetType(LightType::kDirectional);
        // The first steps take the systems in and send the light.
        for (int32_t i = 0; i < 8; ++i)
            m_Manager->Update();
        CheckResult(m_Manager->GetKitSystems().size() == static_cast<size_t>(kSystems), "not every system joined");
    }

    // One frame: the light changes, the frame step runs.
    void Frame()
    {
        g_Intensity = g_Intensity == 1.0f ? 2.0f : 1.0f;
        m_Light->SetIntensity(g_Intensity);
        m_Manager->Update();
    }
    // The peer's frame: the same two light commands and one solve on the kit itself.
    void KitFrame()
    {
        g_Intensity = g_Intensity == 1.0f ? 2.0f : 1.0f;
        Enlighten::DirectionalLight light;
        for (float& channel : light.m_Colour)
            channel = g_Intensity;
        Enlighten::BaseUpdateManager* kit = m_Manager->GetExistingUpdateManager();
        kit->RemoveLight(kPeerLight);
        kit->EnqueueCommand(Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(kPeerLight, light));
        kit->Update();
        kit->FlushCommands();
    }
    void CheckFrames(uint64_t passesBefore, uint64_t frames) const
    {
        CheckResult(m_Manager->GetSolverPassCount() == passesBefore + frames, "a frame step did not solve");
        CheckResult(m_Manager->GetKitLightCount() == 1, "the kit does not hold the scene's one light");
    }
    EnlightenRuntimeManager& Manager() { return *m_Manager; }

private:
    static constexpr Geo::GeoGuid kPeerLight{7, 7};

    void WriteSystems()
    {
        for (int32_t i = 0; i < kSystems; ++i)
        {
            GIDataWriter::SystemDescription system;
            system.hash = H(1 + i);
            system.guid = H(101 + i);
            system.outputWidth = kSystemSide;
            system.outputHeight = kSystemSide;
            CheckResult(GIDataWriter::WriteSystem(kFolder, system), "a system's GI data was not written");
            EnlightenSystemInformation info;
            info.atlasIndex = 0;
            info.atlasOffsetX = (i % (kAtlasSide / kSystemSide)) * kSystemSide;
            info.atlasOffsetY = (i / (kAtlasSide / kSystemSide)) * kSystemSide;
            info.inputSystemHash = system.guid;
            info.radiositySystemHash = system.hash;
            m_Mapping.m_Systems.push_back(info);
        }
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = kAtlasSide;
        atlas.atlasHash = H(0xA7, 1);
        atlas.firstSystemId = 0;
        m_Mapping.m_SystemAtlases.push_back(atlas);
    }

    GfxDeviceNull m_Device;
    MemoryFileSystem m_FileSystem;
    EnlightenSceneMapping m_Mapping;
    LightmapSettings* m_Settings = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    Light* m_Light = nullptr;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
};

Scene& GetScene()
{
    static Scene* scene = new Scene(); // kept for the process: the engine's objects outlive main
    return *scene;
}

void BM_GIFrameStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    const uint64_t passes = scene.Manager().GetSolverPassCount();
    uint64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        scene.Frame();
        ++frames;
    }
    const double microseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    scene.CheckFrames(passes, frames);
    state.counters["percent_of_60Hz_frame"] = microseconds / static_cast<double>(frames) / kFrameMicroseconds * 100.0;
}
// Wall time: the step waits for the kit's worker to finish the solve.
BENCHMARK(BM_GIFrameStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_GIFrameStepKitPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    const uint64_t commands = scene.Manager().GetExistingUpdateManager()->GetIssuedCommandCount();
    uint64_t frames = 0;
    for (auto _ : state)
    {
        scene.KitFrame();
        ++frames;
    }
    CheckResult(scene.Manager().GetExistingUpdateManager()->GetIssuedCommandCount() >= commands + frames,
                "the peer's light commands did not reach the kit");
}
BENCHMARK(BM_GIFrameStepKitPeer)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace GIFrameBench

int main(int argc, char** argv)
{
    return RunBenchmarksOrGoals(argc, argv, {{"BM_GIFrameStep/real_time", "BM_GIFrameStepKitPeer/real_time", 1.1}}, 7);
}
