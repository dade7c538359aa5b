#pragma once
// The runtime manager's fixture: a recording device, a memory file system holding a scene's GI data
// folder that the GI data writer fills, the scene's lightmap settings (with its mapping and light
// probes) and graphics settings in the manager context, and the manager itself, destroyed before the
// objects it made textures for.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "StandIns/LightingKit/Solver.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

inline const Hash128 kAtlas = GIDataWriter::MakeHash(0xA7, 1);

inline uint32_t TexelAt(const Texture2D& texture, int32_t x, int32_t y)
{
    const SharedTextureData* data = texture.GetTextureData();
    uint32_t packed = 0;
    std::memcpy(&packed, data->GetData() + (static_cast<size_t>(y) * data->GetWidth() + x) * 4, 4);
    return packed;
}

// The red channel of a shared-exponent texel.
inline float RedAt(const Texture2D& texture, int32_t x, int32_t y)
{
    float rgb[3];
    Enlighten::DecodeRGB9E5(TexelAt(texture, x, y), rgb);
    return rgb[0];
}

class GIRuntimeTest : public TextureTest
{
protected:
    static constexpr const char* kFolder = "gimem:/Levels/GI/Bridge";
    static constexpr int32_t kScene = 7;

    GIRuntimeTest() : m_FileSystem("gimem:/") {}

    void SetUp() override
    {
        TextureTest::SetUp();
        ASSERT_TRUE(GetFileSystem().Mount(&m_FileSystem));
        SetGITextureFormat(22);
        m_Settings = &MakeLoose<LightmapSettings>();
        m_Settings->SetLightmapsMode(0);
        m_Graphics = &MakeLoose<GraphicsSettings>();
        m_PreviousGraphics = GetGraphicsSettingsPtr();
        SetManagerInContext(kLightmapSettingsSlot, m_Settings);
        SetManagerInContext(kGraphicsSettingsSlot, m_Graphics);
        SetUsage(100);
        s_PipelineSupportsRealtime = true;
        EnlightenRuntimeManager::SetRealtimeGIQuery(&RealtimeGIForTests);
        m_Manager = std::make_unique<EnlightenRuntimeManager>();
        m_Manager->SetProcessorCount(2);
        m_Manager->SetMaterialClock(&StandingMaterialClock);
        m_Manager->SetTickSource(&StandingTicks, 1.0);
    }
    void TearDown() override
    {
        m_Manager.reset();
        EnlightenRuntimeManager::SetRealtimeGIQuery(nullptr);
        SetManagerInContext(kLightmapSettingsSlot, nullptr);
        SetManagerInContext(kGraphicsSettingsSlot, m_PreviousGraphics);
        GetFileSystem().Unmount(&m_FileSystem);
        TextureTest::TearDown();
    }

    static Hash128 H(uint64_t low, uint64_t high = 0) { return GIDataWriter::MakeHash(low, high); }

    // The step's material and albedo budgets read clocks that stand still, so each step finishes its
    // stages however long a loaded machine takes over them (a stage over its budget leaves the solve
    // to a later step); a test of the budgets gives the manager a clock of its own.
    static double StandingMaterialClock() { return 0.0; }
    static uint64_t StandingTicks() { return 0; }

    // The render pipeline's answer for realtime bakes: these tests run no scripts, so the query the
    // engine makes of the pipeline is answered here, together with the settings' switch as the
    // engine's own query does.
    static inline bool s_PipelineSupportsRealtime = true;
    static bool RealtimeGIForTests(const GISettings& settings)
    {
        return s_PipelineSupportsRealtime && settings.m_EnableRealtimeLightmaps;
    }

    void SetUsage(int32_t percent)
    {
        for (int32_t tier = 0; tier < 3; ++tier)
            m_Graphics->GetTierSettingsForEdit(tier).realtimeGICPUUsage = percent;
    }

    EnlightenSceneMapping& Mapping() { return m_Settings->GetEnlightenSceneMapping(); }

    // Writes a system's files (unless only mapped) and lists it in the mapping at its atlas place.
    // Texels given: the system's input samples (else one per output texel on a plane facing +z).
    void AddSystem(const Hash128& hash, const Hash128& guid, int32_t atlas, int32_t x, int32_t y, int32_t width = 4,
                   int32_t height = 4, bool writeFiles = true, const std::vector<Enlighten::InputTexel>& texels = {})
    {
        GIDataWriter::SystemDescription system;
        system.hash = hash;
        system.guid = guid;
        system.outputWidth = width;
        system.outputHeight = height;
        system.texels = texels;
        if (writeFiles)
        {
            ASSERT_TRUE(GIDataWriter::WriteSystem(kFolder, system));
        }
        EnlightenSystemInformation info;
        info.atlasIndex = atlas;
        info.atlasOffsetX = x;
        info.atlasOffsetY = y;
        info.inputSystemHash = guid;
        info.radiositySystemHash = hash;
        Mapping().m_Systems.push_back(info);
    }
    void AddAtlas(const Hash128& hash, int32_t size, int32_t firstSystem)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = size;
        atlas.atlasHash = hash;
        atlas.firstSystemId = firstSystem;
        Mapping().m_SystemAtlases.push_back(atlas);
    }
    // Writes the probe set's files and lists it in the mapping.
    void AddProbeSet(const Hash128& hash, int32_t count)
    {
        GIDataWriter::ProbeSetDescription probeSet;
        probeSet.hash = hash;
        for (int32_t i = 0; i < count; ++i)
            probeSet.positions.push_back({{static_cast<float>(i), 0.0f, 2.0f}, 1.0f});
        ASSERT_TRUE(GIDataWriter::WriteProbeSet(kFolder, probeSet));
        Mapping().m_Probesets.push_back(hash);
    }
    // The scene's light probes listing these sets (hash, probe count) in order.
    LightProbes& SetLightProbes(const std::vector<std::pair<Hash128, int32_t>>& sets)
    {
        if (m_Probes == nullptr)
            m_Probes = &MakeLoose<LightProbes>();
        LightProbeData data;
        int32_t offset = 0;
        for (const auto& [hash, count] : sets)
        {
            ProbeSetIndex index;
            index.m_Hash = hash;
            index.m_Offset = offset;
            index.m_Size = count;
            data.m_ProbeSets.push_back(index);
            for (int32_t i = 0; i < count; ++i)
                data.m_Positions.push_back(Vector3f(static_cast<float>(offset + i), 0.0f, 2.0f));
            offset += count;
        }
        dynamic_array<SphericalHarmonicsL2> coefficients(static_cast<size_t>(offset), kMemTempAlloc);
        dynamic_array<LightProbeOcclusion> occlusion(static_cast<size_t>(offset), kMemTempAlloc);
        EXPECT_TRUE(m_Probes->SetData(data, coefficients, occlusion));
        m_Settings->SetLightProbes(PPtr<Object>(m_Probes));
        return *m_Probes;
    }
    void LoadAndUpdate()
    {
        EXPECT_TRUE(m_Manager->LoadSceneData(kScene, kFolder, Mapping()));
        m_Manager->UpdateFromSceneMapping(kScene, Mapping());
    }
    // A directional light of colour 1 straight down, sent to the kit.
    void AddSunLight()
    {
        m_Manager->GetUpdateManager()->EnqueueCommand(
            Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(Geo::GeoGuid{1, 1},
                                                                              Enlighten::DirectionalLight()));
    }
    uint64_t KitCommands() const
    {
        const Enlighten::BaseUpdateManager* manager = m_Manager->GetExistingUpdateManager();
        return manager == nullptr ? 0 : manager->GetIssuedCommandCount();
    }
    static std::vector<std::string> Messages(const LogCapture& log)
    {
        std::vector<std::string> out;
        for (const CapturedLogEntry& entry : log.GetEntries())
            out.emplace_back(entry.message.c_str());
        return out;
    }
    static bool Contains(const std::vector<std::string>& messages, const std::string& text)
    {
        for (const std::string& message : messages)
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }

    MemoryFileSystem m_FileSystem;
    LightmapSettings* m_Settings = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    GraphicsSettings* m_PreviousGraphics = nullptr;
    LightProbes* m_Probes = nullptr;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
};
