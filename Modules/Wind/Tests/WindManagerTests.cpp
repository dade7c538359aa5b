// The wind service: the force with its pulse and the tree vector over the linked zones, the zone
// node of a game object, and the slot it publishes itself in.
#include "Modules/Wind/WindManager.h"

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace WindManagerTests
{
// The manager is given only the address of TestTime, so the time it returns lives at namespace
// scope, where a test can set it.
float s_Time = 0.0f;
float TestTime()
{
    return s_Time;
}

class TestZone final : public WindSource
{
public:
    TestZone(int32_t mode, Vector3f forward, Vector3f position) : m_Mode(mode)
    {
        // Forward goes into the matrix's third column and position into the fourth. The indexing
        // relies on x, y and z of a Vector3f lying next to each other.
        for (int row = 0; row < 3; ++row)
        {
            m_Matrix.Get(row, 2) = (&forward.x)[row];
            m_Matrix.Get(row, 3) = (&position.x)[row];
        }
    }
    bool IsActive() const override { return true; }
    // Every layer bit is set, so no layer leaves the zone out.
    uint32_t GetLayerMask() const override { return ~0u; }
    Matrix4x4f GetMatrix() const override { return m_Matrix; }
    int32_t GetMode() const override { return m_Mode; }
    float GetRadius() const override { return radius; }
    float GetMainStrength() const override { return strength; }
    float GetPulseMagnitude() const override { return pulseMagnitude; }
    float GetPulseFrequency() const override { return pulseFrequency; }
    float GetTurbulence() const override { return turbulence; }
    const GameObject* GetGameObject() const override { return owner; }

    float radius = 10.0f;
    float strength = 2.0f;
    float pulseMagnitude = 0.0f;
    float pulseFrequency = 0.0f;
    float turbulence = 1.0f;
    const GameObject* owner = nullptr;
    // The list links this node itself and the node points back at the zone, so a zone must stay at
    // its address while linked.
    IWindManager::ZoneNode node{this};

private:
    int32_t m_Mode;
    Matrix4x4f m_Matrix;
};

// Takes the centre and the vertical extent. Only the tree vector's tests vary the extent: it aims
// at half of it above the centre, so 8 moves the target up by 4.
WindBounds Box(float x, float y, float z, float extentY = 0.0f)
{
    return WindBounds{Vector3f(x, y, z), Vector3f(1.0f, extentY, 1.0f)};
}

struct WindFixture : testing::Test
{
    // s_Time outlives a test, so a value set by one would otherwise reach the next.
    WindFixture() { s_Time = 0.0f; }
    WindManager manager{&TestTime};
    void Link(TestZone& zone) { manager.GetWindZoneList().PushBack(zone.node); }
};

// The w of a force is its scale without the strength: strength 2 at scale 0.75 gives (1.5, 0, 0,
// 0.75).
void ExpectNear(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
}

TEST_F(WindFixture, NoZonesNoWind)
{
    ExpectNear(manager.ComputeWindForce(Box(3, 4, 5)), Vector4f(0.0f));
    const Vector3f vector = manager.ComputeWindVector(Box(3, 4, 5), WindZoneMode::kDirectional);
    // Exact zeros: a direction normalised from a zero sum could give NaN, which fails these
    // checks.
    EXPECT_EQ(vector.x, 0.0f);
    EXPECT_EQ(vector.y, 0.0f);
    EXPECT_EQ(vector.z, 0.0f);
    EXPECT_EQ(manager.GetSourceCount(), 0u);
}

TEST_F(WindFixture, ADirectionalZoneBlowsAlongItsForwardWhateverTheBounds)
{
    // Forward not of unit length: the direction is normalised.
    TestZone zone(WindZoneMode::kDirectional, Vector3f(0.0f, 0.0f, 4.0f), Vector3f(100.0f, 0.0f, 0.0f));
    Link(zone);
    // A time other than 0 must change nothing here. With a pulse magnitude of 0 the pulse is 1 at
    // any time, so the force is the strength 2 and w is 1.
    s_Time = 3.5f;
    for (const WindBounds& bounds : {Box(0, 0, 0), Box(-50, 7, 1000, 3), Box(1e4f, -2, 3)})
        ExpectNear(manager.ComputeWindForce(bounds), Vector4f(0.0f, 0.0f, 2.0f, 1.0f));
}

TEST_F(WindFixture, ASphericalZoneFadesWithTheSquaredDistanceToItsRadius)
{
    TestZone zone(WindZoneMode::kSpherical, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f));
    Link(zone);
    struct Case
    {
        float x;
        float scale; // of the pulse
    };
    // At 5 of 10: 1 - 25/100; at 10 and beyond nothing.
    for (const Case c : {Case{5.0f, 0.75f}, Case{10.0f, 0.0f}, Case{12.0f, 0.0f}})
    {
        // The force points from the zone to the box, along +x here, and both its length and w
        // carry the attenuation.
        const Vector4f force = manager.ComputeWindForce(Box(c.x, 0, 0));
        ExpectNear(force, Vector4f(2.0f * c.scale, 0.0f, 0.0f, c.scale));
        const Vector3f vector = manager.ComputeWindVector(Box(c.x, 0, 0), WindZoneMode::kSpherical);
        // The tree vector uses the radius only as a cut-off: at 5 it has the full strength 2 where
        // the force has 1.5, and at 10 it is already 0.
        EXPECT_NEAR(vector.x, c.scale > 0.0f ? 2.0f : 0.0f, 1e-5f) << c.x;
    }
}

TEST_F(WindFixture, ThePulseRunsOnTheLevelTimeAndTheBoxPosition)
{
    TestZone zone(WindZoneMode::kDirectional, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    zone.pulseMagnitude = 0.5f;
    zone.pulseFrequency = 0.25f;
    Link(zone);
    s_Time = 2.0f;
    // Box x and z count a tenth each, 0.3 + 0.4, and the time 2 adds 2 * pi * 0.25, about 2.271 in
    // all.
    const float phase = 3.0f * 0.1f + 4.0f * 0.1f + 2.0f * std::numbers::pi_v<float> * 0.25f;
    // The three cosines sum to about 1.008, so the pulse is about 1.168 and the force about 2.336.
    // Scaled by 0.333, the sum stays within 1 either way, which keeps the pulse between 0.5 and
    // 1.5 at magnitude 0.5. An exact third would shift it by about 0.00017, more than the
    // tolerance of 1e-5.
    const float pulse = 0.5f * (std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f + 1.0f;
    ExpectNear(manager.ComputeWindForce(Box(3, 0, 4)), Vector4f(2.0f * pulse, 0.0f, 0.0f, pulse));
}

TEST_F(WindFixture, TheTreeVectorSumsTheZonesOfTheModeAimingAtTheBoxesUpperHalf)
{
    TestZone directional(WindZoneMode::kDirectional, Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    TestZone spherical(WindZoneMode::kSpherical, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f));
    spherical.strength = 3.0f;
    Link(directional);
    Link(spherical);
    // Mode 0 leaves the spherical zone out.
    const Vector3f vector0 = manager.ComputeWindVector(Box(3, 0, 0, 8), WindZoneMode::kDirectional);
    // The directional zone alone gives its strength 2 along +y; any share of the spherical zone
    // would show in x.
    EXPECT_NEAR(vector0.x, 0.0f, 1e-5f);
    EXPECT_NEAR(vector0.y, 2.0f, 1e-5f);
    // The target is 4 above the centre: direction (3, 4, 0) / 5, without attenuation.
    const Vector3f vector1 = manager.ComputeWindVector(Box(3, 0, 0, 8), WindZoneMode::kSpherical);
    EXPECT_NEAR(vector1.x, 3.0f * 0.6f, 1e-5f);
    EXPECT_NEAR(vector1.y, 3.0f * 0.8f, 1e-5f);
    // The count and the index cover zones of both modes in the order they were linked, and an
    // index past the last gives null.
    EXPECT_EQ(manager.GetSourceCount(), 2u);
    EXPECT_EQ(manager.GetSource(1), &spherical);
    EXPECT_EQ(manager.GetSource(2), nullptr);
}

TEST_F(WindFixture, ZoneNodeOfAGameObject)
{
    // Only the addresses matter: the lookup has to compare the owner pointer without reading the
    // object, as these bytes hold no GameObject.
    alignas(8) unsigned char objects[2][8] = {};
    GameObject& withZone = *reinterpret_cast<GameObject*>(objects[0]);
    GameObject& without = *reinterpret_cast<GameObject*>(objects[1]);
    TestZone zone(WindZoneMode::kDirectional, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f));
    zone.owner = &withZone;
    Link(zone);
    EXPECT_EQ(manager.GetWindZoneNode(withZone), &zone.node);
    EXPECT_EQ(manager.GetWindZoneNode(without), nullptr);
}

TEST(WindManagerSlot, PublishesItselfAndUnlinksItsZonesWhenDestroyed)
{
    // Declared outside the block so that it outlives the manager and its node can still be asked
    // whether it is linked.
    TestZone zone(WindZoneMode::kDirectional, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // The constructor replaces what the slot held and the destructor leaves it null, so the
    // earlier manager is kept here and put back at the end.
    IWindManager* before = GetWindManager();
    {
        WindManager manager(&TestTime);
        EXPECT_EQ(GetWindManager(), &manager);
        manager.GetWindZoneList().PushBack(zone.node);
        EXPECT_TRUE(zone.node.IsInList());
    }
    EXPECT_FALSE(zone.node.IsInList());
    EXPECT_EQ(GetWindManager(), nullptr);
    SetWindManager(before);
}
} // namespace WindManagerTests
