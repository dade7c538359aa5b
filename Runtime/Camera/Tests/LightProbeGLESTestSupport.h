#pragma once
// The GLES picture tests' fixture over a probe set the test bakes itself: the bipyramid's five probes
// (two inner tetrahedra, cubic outer cells), each with a constant-term-only colour, made the scene's
// light probes through the context's lightmap settings; and the colour a point takes from them,
// blended with the test's own weights.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/Tests/ForwardLoopGLESTestSupport.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LightProbes/Tests/LightProbeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

class ProbeSetGLESTest : public ForwardLoopGLESTest
{
protected:
    explicit ProbeSetGLESTest(std::vector<Vector3f> colours) : m_ProbeColours(std::move(colours)) {}
    void SetUp() override
    {
        using namespace LightProbeTestSupport;
        ForwardLoopGLESTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_Positions = BipyramidPositions();
        m_Inner = BipyramidTetrahedra();
        m_Probes = Object::Produce<LightProbes>();
        m_Probes->Reset();
        m_Made.push_back(m_Probes->GetInstanceID());
        dynamic_array<SphericalHarmonicsL2> coefficients(kMemTempAlloc);
        dynamic_array<LightProbeOcclusion> occlusion(kMemTempAlloc);
        MakeConstantProbes(m_ProbeColours, coefficients, occlusion);
        ASSERT_TRUE(m_Probes->SetData(MakeProbeData(m_Positions, m_Inner), coefficients, occlusion));
        m_Lightmaps = Object::Produce<LightmapSettings>();
        m_Lightmaps->Reset();
        m_Made.push_back(m_Lightmaps->GetInstanceID());
        m_Lightmaps->SetLightProbes(PPtr<Object>(m_Probes));
        SetManagerInContext(kLightmapSettingsSlot, m_Lightmaps);
    }
    void TearDown() override
    {
        SetManagerInContext(kLightmapSettingsSlot, nullptr);
        ForwardLoopGLESTest::TearDown();
    }
    // The probes' colours blended with the test's own weights at p.
    Vector3f BlendedProbeColour(const Vector3f& p) const
    {
        const std::vector<float> w = LightProbeTestSupport::ExpectedProbeWeights(m_Positions, m_Inner, p);
        Vector3f colour(0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < w.size(); ++i)
            colour = colour + m_ProbeColours[i] * w[i];
        return colour;
    }

    std::vector<Vector3f> m_ProbeColours;
    LightmapSettings* m_Lightmaps = nullptr;
    LightProbes* m_Probes = nullptr;
    std::vector<Vector3f> m_Positions;
    std::vector<std::array<int32_t, 4>> m_Inner;
};
