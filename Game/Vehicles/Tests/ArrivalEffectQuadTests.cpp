// The sample level's arrival effect drawn as view-aligned billboards for the level's main camera: after
// 120 player-loop frames every particle's quad, written by the renderer's job set-up and quad writer
// without a device, is centred where the particle projects and has its corners at the particle's size
// around it, in the camera's plane.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Tools/PlayerDataBuilder/ArrivalEffect.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"
#include "Tools/PlayerDataBuilder/SampleLevel.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace GameTests
{
namespace ArrivalEffectQuadTests
{
// Checks the CPU side of billboard drawing from end to end. The fixture gives the test an empty
// scene; the test builds the sample level, runs the effect, and then does by hand what a camera
// render would: ViewOf supplies the view, the renderer fills the job, and the chosen writer puts
// vertices into a byte buffer. The closing loop reads the corners back and compares them with the
// particles, using Project for positions on screen.
constexpr Vector3f kQuadZonePosition{21.0f, 3.0f, 3.0f};
constexpr int kFrames = 120;

// The view a camera render hands the particle renderers.
RendererTypeVisibilityView ViewOf(const Camera& camera)
{
    RendererTypeVisibilityView view;
    view.worldToCameraMatrix = camera.GetWorldToCameraMatrix();
    view.viewMatrix = view.worldToCameraMatrix;
    view.cullingMatrix = camera.GetWorldToClipMatrix();
    view.orthographic = camera.GetOrthographic() ? 1 : 0;
    view.nearClip = camera.GetNear();
    view.farClip = camera.GetFar();
    view.farPlaneWidth = camera.GetFrustumSizeAtDistance(camera.GetFar()).x;
    view.rotation = camera.GetGameObject().QueryTransform()->GetRotation();
    return view;
}

// Applies the matrix to a point and divides by w. The z row is left out since depth is not
// compared; the returned z holds w instead, which the test uses to see that the point lies in
// front of the camera. w must not be 0.
Vector3f Project(const Matrix4x4f& worldToClip, const Vector3f& p)
{
    const float x = worldToClip.Get(0, 0) * p.x + worldToClip.Get(0, 1) * p.y + worldToClip.Get(0, 2) * p.z + worldToClip.Get(0, 3);
    const float y = worldToClip.Get(1, 0) * p.x + worldToClip.Get(1, 1) * p.y + worldToClip.Get(1, 2) * p.z + worldToClip.Get(1, 3);
    const float w = worldToClip.Get(3, 0) * p.x + worldToClip.Get(3, 1) * p.y + worldToClip.Get(3, 2) * p.z + worldToClip.Get(3, 3);
    return Vector3f(x / w, y / w, w);
}

class ArrivalEffectQuads : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        ASSERT_NE(GetSceneManager(), nullptr);
        m_Scene = GetSceneManager()->CreateAndActivateEmptyScene();
    }
    void TearDown() override
    {
        // The base fixture is torn down while the scene still exists, the reverse of SetUp.
        SimulationSceneFixture::TearDown();
        GetSceneManager()->RemoveScene(m_Scene);
    }
    QuarnScene* m_Scene = nullptr;
};

TEST_F(ArrivalEffectQuads, EveryQuadIsCentredOnItsParticleWithItsCornersAtItsSize)
{
    MadeObjects made;
    const SampleLevel level = MakeSampleLevel(made);
    ASSERT_NE(level.mainCamera, nullptr);
    Camera* camera = level.mainCamera->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);

    CreateJobQueue("Job", "Worker", 1);
    Ref<QuarnEngine::GameObject> zone = Make("Arrival Zone");
    zone->get_transform()->set_position(QuarnEngine::Vector3{kQuadZonePosition.x, kQuadZonePosition.y, kQuadZonePosition.z});
    ::GameObject& effect = ArrivalEffect::AddTo(*static_cast<::GameObject*>(zone->GetCachedPtr()));
    ::ParticleSystem& system = *effect.QueryComponent<::ParticleSystem>();
    ParticleSystemRenderer& renderer = *effect.QueryComponent<ParticleSystemRenderer>();
    for (int frame = 0; frame < kFrames; ++frame)
        RunFrame();
    // Waits for the particle jobs before the arrays are read on this thread.
    system.SyncJobs(false);
    const ParticleSystemParticles& particles = system.GetParticles();
    ASSERT_GT(particles.Count(), 50u);

    renderer.SetRenderMode(ParticleRenderMode::Billboard);
    renderer.UpdateVertexLayout(true);
    // The buffer size and the vertex offsets below are built on this 36-byte stride.
    ASSERT_EQ(renderer.GetVertexStride(), 36);
    const RendererTypeVisibilityView view = ViewOf(*camera);
    ParticleGeometryJobData job;
    renderer.SetupJobParameters(system, view, particles, job, false);
    CompleteQuadRenderParams(job.params, job.settings);
    ParticleJobScratch scratch(particles.Count(), false, false);
    for (size_t i = 0; i < particles.Count(); ++i)
        scratch.colors[i] = particles.color[i];
    const ParticleQuadWriterChoice choice = ChooseParticleQuadWriter(job, particles);
    EXPECT_EQ(choice.kind, ParticleQuadKind::Axes);
    // Four vertices per particle, with the particle count rounded up to a multiple of 4: 53
    // particles take 56 * 4 * 36 = 8064 bytes.
    std::vector<uint8_t> bytes(RoundUpParticles(particles.Count(), 4) * 4 * 36);
    uint8_t* cursor = bytes.data();
    GetParticleQuadWriter(choice)(cursor, job, system.GetModules(), particles, scratch);
    // The writer moves the cursor along, and it must stop exactly at the buffer's end, padding
    // included.
    ASSERT_EQ(static_cast<size_t>(cursor - bytes.data()), bytes.size());

    const Matrix4x4f worldToClip = camera->GetWorldToClipMatrix();
    const Vector3f back = job.params.cameraBack;
    // Only the first size array is read below, so width and height are taken as equal.
    const dynamic_array<float>* sizes = particles.usesCurrentSize ? particles.currentSize : particles.startSize;
    for (size_t i = 0; i < particles.Count(); ++i)
    {
        Vector3f corners[4];
        Vector3f centre(0, 0, 0);
        for (int k = 0; k < 4; ++k)
        {
            float p[3];
            // The position is the first 12 bytes of a vertex; corner 3 of particle 2 starts at (2
            // * 4 + 3) * 36 = 396.
            std::memcpy(p, bytes.data() + (i * 4 + k) * 36, 12);
            corners[k] = Vector3f(p[0], p[1], p[2]);
            centre += corners[k] * 0.25f;
        }
        const Vector3f position(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
        // Compared after projection, so a shift along the line of sight would not show here, only
        // one across the screen.
        const Vector3f a = Project(worldToClip, centre);
        const Vector3f b = Project(worldToClip, position);
        ASSERT_GT(b.z, 0.0f) << "particle " << i << " in front of the camera";
        EXPECT_NEAR(a.x, b.x, 1e-4f) << "particle " << i;
        EXPECT_NEAR(a.y, b.y, 1e-4f) << "particle " << i;
        const float half = sizes[0][i] * 0.5f;
        for (int k = 0; k < 4; ++k)
        {
            const Vector3f offset = corners[k] - centre;
            // A square's corner lies half a diagonal from its centre: size 0.2 gives half 0.1 and
            // a distance of about 0.1414.
            EXPECT_NEAR(Magnitude(offset), half * std::sqrt(2.0f), 1e-4f) << "particle " << i << " corner " << k;
            EXPECT_NEAR(Dot(offset, back), 0.0f, 1e-4f) << "in the camera's plane: particle " << i;
        }
        // Corners 0 and 1 must be neighbours; together with the equal corner distances this rules
        // out a stretched rectangle with the same diagonal.
        EXPECT_NEAR(Magnitude(corners[1] - corners[0]), 2.0f * half, 1e-4f) << "square, edge = size: particle " << i;
    }
    QuarnEngine::Object::DestroyImmediate(zone);
    DestroyJobQueue();
}
} // namespace ArrivalEffectQuadTests
} // namespace GameTests
