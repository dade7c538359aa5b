// 1,000,000 get/set pairs of a transform's world position: from script code through the script-side
// Transform (each call resolves its native once, then goes through the binding), against the same
// pairs on the native transform directly. Goal: the script side within 2x of the native calls.
// Each side has a transform of its own, and every set moves the position (x alternates between two
// values a whole unit apart), so no set takes the transform's "unchanged" exit.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3f.h"
#include "Startup/EngineStartup.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/CoreModuleScripts.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace TransformPositionBench
{
constexpr int64_t kPairCount = 1000000;

// The x a pair's set writes: a whole unit from the previous pair's, so every set changes the position.
inline float NextX(int64_t pair)
{
    return (pair & 1) != 0 ? 1.0f : 2.0f;
}

// The last pair's set: the world position reads back its x (to the conversion's rounding).
void CheckLastX(float x)
{
    CheckResult(std::fabs(x - NextX(kPairCount - 1)) < 1e-4f, "the transform does not hold the last position set");
}

// A child transform under a turned parent of its own, so each side does the full world-to-local
// conversion on a transform nothing else writes.
::Transform* CreateTurnedChild()
{
    const char* const components[] = {"Transform", nullptr};
    ::Transform* parent = CreateGameObjectWithComponents("Parent", true, 0, components).QueryTransform();
    parent->SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f));
    ::Transform* child = CreateGameObjectWithComponents("Child", true, 0, components).QueryTransform();
    child->SetParent(parent);
    return child;
}

// The native side's transform, and the script side's one with a script wrapper holding it as
// script code would.
struct Fixture
{
    ::Transform* native = nullptr;
    ScriptRuntime::Ref<QuarnEngine::Transform> script;

    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        ScriptRuntime::Initialize();
        QuarnEngine::RegisterCoreModuleScripts();
        RegisterAllBindings();
        native = CreateTurnedChild();
        script = ScriptRuntime::New<QuarnEngine::Transform>();
        ScriptingObjectWithIntPtrField<::Transform>(script.GetObject()).SetPtr(CreateTurnedChild());
    }
};

Fixture& GetFixture()
{
    static Fixture* const s_Fixture = []
    {
        Fixture* fixture = new Fixture();
        fixture->Create();
        return fixture;
    }();
    return *s_Fixture;
}

void BM_ScriptPositionGetSet(benchmark::State& state)
{
    QuarnEngine::Transform& transform = *GetFixture().script;
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kPairCount; ++i)
        {
            QuarnEngine::Vector3 position = transform.get_position();
            position.x = NextX(i);
            transform.set_position(position);
        }
        benchmark::ClobberMemory();
    }
    CheckLastX(transform.get_position().x);
    ScriptingReachSafePoint();
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_ScriptPositionGetSet)->Unit(benchmark::kMillisecond);

void BM_NativePositionGetSet(benchmark::State& state)
{
    ::Transform* transform = GetFixture().native;
    for (auto _ : state)
    {
        for (int64_t i = 0; i < kPairCount; ++i)
        {
            Vector3f position = transform->GetPosition();
            position.x = NextX(i);
            transform->SetPosition(position);
        }
        benchmark::ClobberMemory();
    }
    CheckLastX(transform->GetPosition().x);
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_NativePositionGetSet)->Unit(benchmark::kMillisecond);
} // namespace TransformPositionBench

int main(int argc, char** argv)
{
    TransformPositionBench::GetFixture();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_ScriptPositionGetSet", "BM_NativePositionGetSet", 2.0}});
}
