// 1,000,000 get/set pairs of a transform's world position: from script code through the script-side
// Transform (each call resolves its native once, then goes through the binding), against the same
// pairs on the native transform directly. Goal: the script side within 2x of the native calls.
#include "Generated/ScriptBindingRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/ScriptingGC.h"
#include "Runtime/ScriptingBackend/ScriptingObject.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/CoreModuleScripts.h"
#include "ScriptAPI/Transform.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace TransformPositionBench
{
constexpr int64_t kPairCount = 1000000;

// A child transform under a turned parent, so both sides do the full world-to-local conversion, and
// a script wrapper holding it as script code would.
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
        const char* const components[] = {"Transform", nullptr};
        ::Transform* parent = CreateGameObjectWithComponents("Parent", true, 0, components).QueryTransform();
        parent->SetLocalRotation(Quaternionf(0.0f, 0.38268343f, 0.0f, 0.9238795f));
        native = CreateGameObjectWithComponents("Child", true, 0, components).QueryTransform();
        native->SetParent(parent);
        script = ScriptRuntime::New<QuarnEngine::Transform>();
        ScriptingObjectWithIntPtrField<::Transform>(script.GetObject()).SetPtr(native);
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
            position.x += 1e-6f; // a real change, so the write is not skipped as unchanged
            transform.set_position(position);
        }
        benchmark::ClobberMemory();
    }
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
            position.x += 1e-6f;
            transform->SetPosition(position);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPairCount);
}
BENCHMARK(BM_NativePositionGetSet)->Unit(benchmark::kMillisecond);
} // namespace TransformPositionBench

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TransformPositionBench::GetFixture();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
