#pragma once
// The bridge run's level scene with its hazards: the kill zone under the gap (its vehicles carry a death
// sequence) and water areas made where a test wants them, and the trigger handlers called with a body's
// own fixture as the physics would call them.
#include "Game/Bridge/Tests/BridgeRunFixture.h"

#include <cstdint>

namespace Brenvik
{
class DeathSequence;
class KillZone;
class Water;
} // namespace Brenvik

namespace GameTests
{
class HazardSceneFixture : public BridgeRunFixture
{
public:
    // The scene with the kill zone, a vehicle count and an optional bridge; in the simulation state for
    // one frame, so the zone has been switched on.
    void Start(int32_t vehicles = 1, const std::vector<ModelLink>& bridge = {});
    Ref<Brenvik::KillZone> Zone();
    Ref<Brenvik::DeathSequence> Sequence(int32_t vehicle = 0);
    // A water area: a static body with a trigger box of that size centred at (x, y).
    Ref<Brenvik::Water> MakeWater(float x, float y, float width, float height);
    // A dynamic box body without gravity at (x, y) with mass 1, and a second box beside the first when two.
    Ref<Brenvik::FarseerRigidbody> MakeFloater(float x, float y, bool two = false);
    static Ref<GamePhysics::Fixture> FixtureOf(const Ref<Brenvik::FarseerRigidbody>& body, int32_t index = 0);
    // Whether the vehicle's active body set is still switched on.
    static bool IsShown(const Ref<Brenvik::Vehicle>& vehicle);
    static int32_t Played(const char* item);
};
} // namespace GameTests
