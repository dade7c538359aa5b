#pragma once
// Small behaviours for demonstration scenes. RandomWanderer drifts towards random targets inside a box
// around where it started; SineBobber moves chosen axes along a sine; ConstantRotator turns at fixed
// degrees per second in its own space; RandomActiveToggler switches another object on and off at random
// intervals; DelayedPositionFeeder gives a material its object's position now and some frames ago;
// SpriteInnerUVFeeder gives a shared material its sprite's inner UV rectangle; InstancingSpawner fills a
// box with 1000 coloured instanced copies of a prefab at start. Main thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/Queue.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;
using QuarnEngine::Vector3;

class RandomWanderer final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RandomWanderer, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void Update();

    Vector3 range{3.0f, 1.0f, 3.0f};
    float speed = 10.0f;

private:
    Vector3 currentPosition{};
    Vector3 target{};
    Vector3 home{};
};

class SineBobber final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SineBobber, QuarnEngine::MonoBehaviour)

public:
    void Start();
    void Update();

    bool moveX = false;
    bool moveY = false;
    bool moveZ = false;
    float frequency = 1.2f;
    Vector3 amplitude{1.0f, 1.0f, 1.0f};

private:
    Ref<QuarnEngine::Transform> cachedTransform;
    float phase = 0.0f;
    Vector3 startPosition{};
};

class ConstantRotator final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ConstantRotator, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Update();

    Vector3 degreesPerSecond{20.0f, 40.0f, 80.0f};

private:
    Ref<QuarnEngine::Transform> cachedTransform;
};

// A random wait's bounds repaired: both at least 0, the minimum no larger than the maximum.
void RepairIntervals(float& minInterval, float& maxInterval);

class RandomActiveToggler final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RandomActiveToggler, QuarnEngine::MonoBehaviour)

public:
    // The intervals repaired first: a player never runs the editor's validation.
    void Start();
    // Both intervals at least 0, the minimum no larger than the maximum.
    void OnValidate();
    void ToggleTarget();

    Ref<QuarnEngine::GameObject> target;
    float minInterval = 1.0f;
    float maxInterval = 1.0f;

private:
    Ref<System::Collections::IEnumerator> ToggleForever();
};

class DelayedPositionFeeder final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(DelayedPositionFeeder, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDelayedProperty = "_DelayedPosition";
    SCRIPT_HIDDEN static constexpr const char* kCurrentProperty = "_CurrentPosition";

    void Ctor();
    void Start();
    // Once more than delayFrames positions are queued, the oldest goes to the delayed property; the
    // current one always goes to the current property and joins the queue.
    void Update();
    Ref<QuarnEngine::Material> get_material() { return material; }
    void set_material(Ref<QuarnEngine::Material> value) { material = value; }

    int32_t delayFrames = 0;
    Ref<QuarnEngine::Renderer> sourceRenderer;

private:
    Ref<System::Collections::Generic::Queue<Vector3>> history;
    Ref<QuarnEngine::Material> material;
};

class SpriteInnerUVFeeder final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SpriteInnerUVFeeder, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kInnerUVProperty = "_InnerUV";

    void Start();

private:
    Ref<QuarnEngine::SpriteRenderer> spriteRenderer;
    QuarnEngine::Vector4 innerUV{};
};

class InstancingSpawner final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(InstancingSpawner, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kColorProperty = "_Color";
    static constexpr int32_t kInstances = 1000;

    void Start();

    Ref<QuarnEngine::Renderer> prefab;
    Ref<QuarnEngine::Material> instancedMaterial;
};
} // namespace OstrevanPlugins
