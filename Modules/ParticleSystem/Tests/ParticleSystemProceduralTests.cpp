#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include "Modules/ParticleSystem/Tests/ParticleCurveTestSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace ParticleSystemProceduralTests
{
using ParticleCurveTestSupport::Key;

// Five keys have no polynomial form.
void MakeWavy(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveState::Curve, 1.0f);
    const Keyframe keys[] = {Key(0.0f, 0.0f), Key(0.2f, 1.0f), Key(0.4f, -1.0f), Key(0.7f, 2.0f), Key(1.0f, 0.5f)};
    curve.EditMaxCurve().Assign(keys, std::size(keys));
    curve.SetPolynomialValid(curve.RebuildOptimizedCurves());
}

class ParticleSystemProceduralTest : public ParticleSystemObjectTest
{
protected:
    // A cone drawing afresh, and rotation, velocity and force curves that integrate.
    void MakeSupported()
    {
        ParticleSystemModules& modules = m_System->GetModules();
        modules.shapeModule.SetEnabled(true);
        modules.shapeModule.type = ShapeType::Cone;
        modules.initialModule.gravityModifier.Reset(MinMaxCurveState::Constant, 1.0f);
        modules.rotationModule.SetEnabled(true);
        modules.rotationModule.separateAxes = true;
        modules.rotationModule.x.Reset(MinMaxCurveState::TwoConstants, 2.0f);
        modules.velocityModule.SetEnabled(true);
        modules.velocityModule.x.Reset(MinMaxCurveState::Curve, 2.0f); // the 0-to-1 ramp has a polynomial form
        modules.forceModule.SetEnabled(true);
        modules.forceModule.y.Reset(MinMaxCurveState::Constant, -3.0f);
    }

    const std::vector<ParticlePendingEmission> Records() const
    {
        std::vector<ParticlePendingEmission> records;
        const ParticleSystemState& state = m_System->GetState();
        for (size_t i = 0; i < state.PendingEmissionCount(); ++i)
            records.push_back(state.GetPendingEmission(i));
        return records;
    }
};

TEST_F(ParticleSystemProceduralTest, EachConditionRefusesTheClosedFormWhenBroken)
{
    MakeSupported();
    ASSERT_TRUE(m_System->IsProceduralSupported());
    struct Case
    {
        std::string name;
        std::function<void(ParticleSystem&)> breakIt;
    };
    const std::vector<Case> cases = {
        {"world space",
         [](ParticleSystem& s) {
             s.EditSettings().moveWithTransform = static_cast<int32_t>(ParticleSystemSimulationSpace::World);
         }},
        {"stop action",
         [](ParticleSystem& s) {
             s.EditSettings().stopAction = static_cast<int32_t>(ParticleSystemStopAction::Callback);
         }},
        {"emission over distance",
         [](ParticleSystem& s) { s.GetEmission().rateOverDistance.Reset(MinMaxCurveState::Constant, 1.0f); }},
        {"collision", [](ParticleSystem& s) { s.GetModules().collisionModule.SetEnabled(true); }},
        {"limit velocity", [](ParticleSystem& s) { s.GetModules().clampVelocityModule.SetEnabled(true); }},
        {"trails", [](ParticleSystem& s) { s.GetModules().trailModule.SetEnabled(true); }},
        {"infinite lifetime",
         [](ParticleSystem& s) {
             s.GetModules().initialModule.startLifetime.Reset(MinMaxCurveState::Constant,
                                                              std::numeric_limits<float>::infinity());
         }},
        {"gravity between two constants",
         [](ParticleSystem& s) {
             s.GetModules().initialModule.gravityModifier.Reset(MinMaxCurveState::TwoConstants, 1.0f);
         }},
        {"cone arc looping",
         [](ParticleSystem& s) { s.GetModules().shapeModule.arc.mode = MultiModeParameterMode::Loop; }},
        {"edge radius ping-pong",
         [](ParticleSystem& s) {
             s.GetModules().shapeModule.type = ShapeType::Edge;
             s.GetModules().shapeModule.radius.mode = MultiModeParameterMode::PingPong;
         }},
        {"donut arc spread",
         [](ParticleSystem& s) {
             s.GetModules().shapeModule.type = ShapeType::Donut;
             s.GetModules().shapeModule.arc.mode = MultiModeParameterMode::EvenSpread;
         }},
        {"rotation x without polynomial", [](ParticleSystem& s) { MakeWavy(s.GetModules().rotationModule.x); }},
        {"velocity z without polynomial", [](ParticleSystem& s) { MakeWavy(s.GetModules().velocityModule.z); }},
        {"force x without polynomial", [](ParticleSystem& s) { MakeWavy(s.GetModules().forceModule.x); }},
        {"force drawn every frame", [](ParticleSystem& s) { s.GetModules().forceModule.randomizePerFrame = true; }},
        {"orbit", [](ParticleSystem& s) { s.GetModules().velocityModule.orbitalY.Reset(MinMaxCurveState::Constant, 1.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.breakIt(*m_System);
        EXPECT_FALSE(m_System->IsProceduralSupported());
        TearDown();
        SetUp();
        MakeSupported();
    }
}

TEST_F(ParticleSystemProceduralTest, OptionsOnUnusedShapesOrDisabledModulesDoNotRefuse)
{
    MakeSupported();
    ParticleSystemModules& modules = m_System->GetModules();
    modules.shapeModule.type = ShapeType::Box;
    modules.shapeModule.arc.mode = MultiModeParameterMode::Loop; // a box has no arc
    modules.rotationModule.separateAxes = false;
    MakeWavy(modules.rotationModule.y); // read only with separate axes
    modules.forceModule.SetEnabled(false);
    modules.forceModule.randomizePerFrame = true;
    EXPECT_TRUE(m_System->IsProceduralSupported());
    modules.shapeModule.SetEnabled(false);
    modules.shapeModule.type = ShapeType::Cone;
    EXPECT_TRUE(m_System->IsProceduralSupported());
}

TEST_F(ParticleSystemProceduralTest, EmissionRecordsSplitBurstAndRateAndNeverHoldMoreThanFit)
{
    struct Case
    {
        std::string name;
        int32_t maxParticles;
        int32_t ringBufferMode;
        uint32_t held; // particles of an earlier record
        uint32_t rate;
        uint32_t total;
        std::vector<std::pair<int32_t, int32_t>> records; // count and first index of the new ones
    };
    const std::vector<Case> cases = {
        {"nothing emitted", 100, 0, 0, 0, 0, {}},
        {"rate only", 100, 0, 0, 5, 5, {{5, 5}}},
        {"burst only", 100, 0, 0, 0, 4, {{4, 0}}},
        {"burst and rate", 100, 0, 0, 3, 7, {{4, 0}, {3, 3}}},
        {"cap drops part of the rate", 100, 0, 95, 3, 7, {{4, 0}, {1, 1}}},
        {"cap drops the rate and part of the burst", 100, 0, 98, 3, 7, {{2, 0}}},
        {"full", 100, 0, 100, 3, 7, {}},
        {"over full from an older cap", 50, 0, 100, 3, 7, {}},
        {"a ring has no cap", 10, 2, 10, 3, 7, {{4, 0}, {3, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystemState& state = m_System->GetState();
        state.pendingEmissions.clear();
        m_System->GetModules().initialModule.maxNumParticles = c.maxParticles;
        m_System->EditSettings().ringBufferMode = c.ringBufferMode;
        if (c.held > 0)
        {
            ParticlePendingEmission earlier;
            earlier.count = static_cast<int32_t>(c.held);
            state.AppendPendingEmission(earlier);
        }
        state.emissionState.carry = 0.25f;
        state.emissionState.inverseAmount = 0.5f;
        m_System->RecordPendingEmission(c.rate, c.total, 1.5f, 0.2f);
        std::vector<ParticlePendingEmission> records = Records();
        if (c.held > 0)
            records.erase(records.begin());
        ASSERT_EQ(records.size(), c.records.size());
        for (size_t i = 0; i < records.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].count, c.records[i].first);
            EXPECT_EQ(records[i].first, c.records[i].second);
            EXPECT_EQ(records[i].time, 1.5f);
            EXPECT_EQ(records[i].elapsed, i == 0 && c.records[i].second == 0 ? 0.2f : 0.0f);
            EXPECT_EQ(records[i].carry, std::bit_cast<uint32_t>(0.25f));
            EXPECT_FLOAT_EQ(records[i].spacing, 0.1f);
            EXPECT_EQ(records[i].reserved[0], 0u);
        }
    }
}
} // namespace ParticleSystemProceduralTests
