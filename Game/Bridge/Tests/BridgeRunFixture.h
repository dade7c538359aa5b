#pragma once
// The first bridge run: the level scene of LevelSceneBuilder, a bridge model that goes through a bridge
// file on disk and is loaded while building, then the simulation state and whole player-loop frames of
// one fixed step each. The outcome: arrivals counted by the zone, broken links, where the vehicles are, and
// a hash of every body's pose and velocities (their float bits, in the physics layer's body order).
#include "Game/LevelScene/LevelSceneBuilder.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"

#include <cstdint>
#include <vector>

class PhysicsMaterial2D;

namespace GameTests
{
struct ModelLink
{
    int32_t kind;
    float x0, y0, x1, y1; // model units
    int32_t mode;         // 1 drivable, 2 not
};

struct RunOutcome
{
    int32_t arrivals = 0;
    int32_t arrivalStatistic = 0;
    int32_t brokenLinks = 0;
    int32_t links = 0;
    int32_t steps = 0; // the stepper's count since the simulation state began
    std::vector<float> vehicleHeights; // main bodies' y, world units
    uint64_t hash = 0;
};

class BridgeRunFixture : public SimulationSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr int32_t kRunSteps = 1500;

    // A layout whose surfaces have the fixture's friction material.
    Brenvik::LevelSceneLayout Layout();
    // Builds the scene and lets it initialise.
    void BuildScene(const Brenvik::LevelSceneLayout& layout);
    enum class Damage
    {
        None,
        Truncated, // cut off half way
        Corrupted, // every byte after the first quarter inverted
    };
    // Writes the model to a bridge file, reads the file and loads what it holds while building; false
    // (nothing loaded) when the file does not give a model.
    bool LoadThroughFile(const std::vector<ModelLink>& links, Damage damage = Damage::None);
    static Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> Model(const std::vector<ModelLink>& links);
    // Enters the simulation state and runs steps fixed steps.
    void Simulate(int32_t steps);
    RunOutcome Outcome();
    // Destroys the scene's objects (the fixture does it after each test too).
    void TearDownScene();
    // Build, load, simulate and read the outcome.
    RunOutcome Run(const Brenvik::LevelSceneLayout& layout, const std::vector<ModelLink>& links,
                   int32_t steps = kRunSteps);

    // Road links of type 2 along y = 0 from 0 to span (model units), count of them.
    static std::vector<ModelLink> Road(float span, int32_t count);
    // The road with a truss of type 2 above it (triangles of the given height).
    static std::vector<ModelLink> TrussBridge(float span, int32_t count, float height);

    Brenvik::LevelScene m_Scene;
    ::PhysicsMaterial2D* m_Surface = nullptr;
};
} // namespace GameTests
