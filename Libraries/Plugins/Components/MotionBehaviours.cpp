/*
 * Moves transforms, toggles objects and feeds material properties from the engine's messages.
 * Start (Awake for the rotator) captures what Update relies on: a home position, a cached
 * transform or a material. The wanderer, bobber and rotator scale their step by the frame's time,
 * while the position feeder counts frames, so its delay in seconds varies with the frame rate. The
 * toggler runs on a coroutine, and the sprite feeder and the spawner do all their work in Start.
 */
#include "Libraries/Plugins/Components/MotionBehaviours.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <algorithm>
#include <cmath>

namespace OstrevanPlugins
{
namespace MotionBehavioursCpp
{
// A wanderer closer than this to its target picks the next one.
constexpr float kArrived = 0.1f;
constexpr float kHopMin = 0.7f;
constexpr float kHopMax = 4.0f;
constexpr float kSpawnHalfSize = 4.0f;
constexpr float kSpawnLift = 4.0f;

QuarnEngine::Vector4 AsVector(Vector3 v)
{
    return {v.x, v.y, v.z, 0.0f};
}

Ref<QuarnEngine::Material> NeedMaterial(const Ref<QuarnEngine::Renderer>& renderer)
{
    if (!renderer)
        ScriptRuntime::ThrowNullReference();
    return renderer->get_material();
}
} // namespace MotionBehavioursCpp
using namespace MotionBehavioursCpp;

void RandomWanderer::Start()
{
    // All three start equal, so the first Update finds the wanderer already at its target and
    // picks a new one.
    home = currentPosition = target = get_transform()->get_position();
}

void RandomWanderer::Update()
{
    Ref<QuarnEngine::Transform> transform = get_transform();
    // A straight step: an arc between two points of the box (a spherical blend) could leave it.
    transform->set_position(Vector3::Lerp(currentPosition, target, QuarnEngine::Time::get_deltaTime() * speed));
    currentPosition = transform->get_position();
    if (Vector3::Distance(target, currentPosition) >= kArrived)
        return;
    const Vector3 next = currentPosition + QuarnEngine::Random::get_onUnitSphere() * QuarnEngine::Random::Range(kHopMin, kHopMax);
    using QuarnEngine::Mathf;
    // Each axis is clamped on its own around home, not around the current position, so repeated
    // hops cannot walk out of the box: with home.x 0 and range.x 3, a hop from 2.5 to 5 is cut to
    // 3.
    target = {Mathf::Clamp(next.x, home.x - range.x, home.x + range.x), Mathf::Clamp(next.y, home.y - range.y, home.y + range.y),
              Mathf::Clamp(next.z, home.z - range.z, home.z + range.z)};
}

void SineBobber::Start()
{
    cachedTransform = get_transform();
    startPosition = cachedTransform->get_position();
    phase = 0.0f;
}

void SineBobber::Update()
{
    // The phase is in radians, so frequency is radians per second: at 1.2 a full swing takes 2 pi
    // / 1.2, about 5.2 s.
    phase += QuarnEngine::Time::get_deltaTime() * frequency;
    const float wave = std::sin(phase);
    // Computed from startPosition rather than added to the current position, so rounding does not
    // pile up as drift. An axis that is switched off is written back to its start value each
    // frame.
    cachedTransform->set_position({moveX ? startPosition.x + wave * amplitude.x : startPosition.x,
                                   moveY ? startPosition.y + wave * amplitude.y : startPosition.y,
                                   moveZ ? startPosition.z + wave * amplitude.z : startPosition.z});
}

void ConstantRotator::Awake()
{
    cachedTransform = get_transform();
}

void ConstantRotator::Update()
{
    cachedTransform->Rotate(degreesPerSecond * QuarnEngine::Time::get_deltaTime());
}

void RandomActiveToggler::Start()
{
    OnValidate();
    StartCoroutine(ToggleForever());
}

// Negatives are raised to 0 before the minimum is lowered to the maximum, so 3 and 2 become 2 and
// 2, and 1 and -1 become 0 and 0.
void RepairIntervals(float& minInterval, float& maxInterval)
{
    minInterval = std::max(minInterval, 0.0f);
    maxInterval = std::max(maxInterval, 0.0f);
    minInterval = std::min(minInterval, maxInterval);
}

void RandomActiveToggler::OnValidate()
{
    RepairIntervals(minInterval, maxInterval);
}

Ref<System::Collections::IEnumerator> RandomActiveToggler::ToggleForever()
{
    while (true)
    {
        // The wait comes before the first toggle, and its length is drawn afresh each round, so
        // changed intervals count from the next wait on.
        co_yield Ref<System::Object>(
            ScriptRuntime::New<QuarnEngine::WaitForSeconds>(QuarnEngine::Random::Range(minInterval, maxInterval)));
        ToggleTarget();
    }
}

void RandomActiveToggler::ToggleTarget()
{
    if (target)
        target->SetActive(!target->get_activeSelf());
}

void DelayedPositionFeeder::Ctor()
{
    QuarnEngine::MonoBehaviour::Ctor();
    history = ScriptRuntime::New<System::Collections::Generic::Queue<Vector3>>();
}

void DelayedPositionFeeder::Start()
{
    material = NeedMaterial(sourceRenderer);
}

void DelayedPositionFeeder::Update()
{
    if (!material)
        ScriptRuntime::ThrowNullReference();
    // Tested before this frame's position is queued. With delayFrames 2 the first three updates
    // only queue, and the fourth sends the first one's position, three frames back; until then the
    // delayed property is not written.
    if (history->get_Count() > delayFrames)
        material->SetVector(System::String::FromUtf8(kDelayedProperty), AsVector(history->Dequeue()));
    const Vector3 now = get_transform()->get_position();
    material->SetVector(System::String::FromUtf8(kCurrentProperty), AsVector(now));
    history->Enqueue(now);
}

void SpriteInnerUVFeeder::Start()
{
    spriteRenderer = GetComponent<QuarnEngine::SpriteRenderer>();
    if (!spriteRenderer)
        ScriptRuntime::ThrowNullReference();
    innerUV = QuarnEngine::Sprites::DataUtility::GetInnerUV(spriteRenderer->get_sprite());
    Ref<QuarnEngine::Material> shared = spriteRenderer->get_sharedMaterial();
    if (!shared)
        ScriptRuntime::ThrowNullReference();
    // Written to the shared material, so other renderers using that material get this sprite's
    // rectangle too.
    shared->SetVector(System::String::FromUtf8(kInnerUVProperty), innerUV);
}

void InstancingSpawner::Start()
{
    using QuarnEngine::Random;
    if (!instancedMaterial)
        ScriptRuntime::ThrowNullReference();
    instancedMaterial->set_enableInstancing(true);
    Ref<System::String> colour = System::String::FromUtf8(kColorProperty);
    for (int32_t i = 0; i < kInstances; ++i)
    {
        // x and z fall between -4 and 4; y gets kSpawnLift added below and so falls between 0 and
        // 8.
        const float x = Random::Range(-kSpawnHalfSize, kSpawnHalfSize);
        const float y = Random::Range(-kSpawnHalfSize, kSpawnHalfSize);
        const float z = Random::Range(-kSpawnHalfSize, kSpawnHalfSize);
        if (!prefab)
            ScriptRuntime::ThrowNullReference();
        Ref<QuarnEngine::Renderer> copy = ScriptRuntime::Cast<QuarnEngine::Renderer>(
            QuarnEngine::Object::Instantiate(Ref<QuarnEngine::Object>(prefab), {x, y + kSpawnLift, z},
                                             QuarnEngine::Quaternion::get_identity())
                .Get());
        // The colour goes into a property block for this copy, which leaves the shared material
        // unchanged and lets the copies still be drawn instanced.
        Ref<QuarnEngine::MaterialPropertyBlock> block = ScriptRuntime::New<QuarnEngine::MaterialPropertyBlock>();
        const float r = Random::Range(0.0f, 1.0f);
        const float g = Random::Range(0.0f, 1.0f);
        const float b = Random::Range(0.0f, 1.0f);
        block->SetColor(colour, {r, g, b, 1.0f});
        copy->SetPropertyBlock(block);
    }
}
} // namespace OstrevanPlugins
