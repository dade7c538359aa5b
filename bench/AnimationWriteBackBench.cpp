// Writing an animator's evaluated values back: 1,000 bound transforms (position, rotation and scale
// each) and 1,000 float properties from a value array through the animation-set bindings record,
// against a plain loop that writes the same values into the same TransformHierarchy slots and
// property fields, marks the same change bits and wakes the same owners. Goal: within 1.5x of the plain loop (the binding
// walk and the change tests are the only extra work). Every round writes other values than the round
// before (two value arrays by turns), so every write stores and marks.
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/AnimationSetBindingConstant.h"
#include "Modules/Animation/Bindings/AvatarBindings.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Runtime/BaseClasses/AnimationBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Startup/EngineStartup.h"
#include "bench/CheckResult.h"
#include "bench/MedianTime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace AnimationWriteBackBench
{
constexpr uint32_t kTransformCount = 1000;
constexpr uint32_t kPropertyCount = 1000;

// The animated float of every transform's game object lives in this table, one per transform; a
// property binding reads and writes it by the target's index.
std::vector<float> g_Levels(kTransformCount, 0.0f);
std::vector<Object*> g_Owners;

int32_t OwnerIndex(const Object& target)
{
    for (size_t i = 0; i < g_Owners.size(); ++i)
    {
        if (g_Owners[i] == &target)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// The float of a transform, bound at the transform's index (so a write is one store).
class LevelBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(Object&, int32_t boundIndex) const override { return g_Levels[boundIndex]; }
    void SetFloatValue(Object&, int32_t boundIndex, float value) const override { g_Levels[boundIndex] = value; }
    // As the engine's final bindings (GenericPropertyBinding) give it.
    bool SetFloatValueIfChanged(Object& target, int32_t boundIndex, float value) const override
    {
        if (GetFloatValue(target, boundIndex) == value)
            return false;
        SetFloatValue(target, boundIndex, value);
        return true;
    }
    int32_t FindAttribute(const char*, bool) const override { return 0; }
    const char* GetValueType(int32_t) const override { return "float"; }
};
const LevelBinding s_LevelBinding;

class LevelBinder final : public IAnimationPropertyBinder
{
public:
    bool BindFloatProperty(const GenericBinding&, Transform& transform, BoundValue& entry) const override
    {
        entry.kind = 1;
        entry.boundIndex = OwnerIndex(transform);
        entry.binding = &s_LevelBinding;
        entry.target = &transform;
        return entry.boundIndex >= 0;
    }
    bool BindReferenceProperty(const GenericBinding&, Transform&, BoundValue&) const override { return false; }
};

// A root with 1,000 children "T0".."T999", each bound for position, rotation and scale, and one float
// each; two value arrays of different values.
struct Fixture
{
    kinetra::memory::HeapAllocator heap{kMemAnimation};
    Transform* root = nullptr;
    std::vector<Transform*> transforms;
    std::vector<GenericBinding> floats;
    std::vector<TransformBindingKey> keys;
    AnimationSet animationSet;
    AnimationSetBindings set;
    AnimationSetBindingConstant* record = nullptr;
    kinetra::ValueArray* values[2] = {};
    TransformChangeSystemHandle system = -1;

    void Create()
    {
        RunStartup(StartupStage::ObjectModel, StartupOptions());
        const char* const components[] = {"Transform", nullptr};
        root = CreateGameObjectWithComponents("Root", true, 0, components).QueryTransform();
        for (uint32_t i = 0; i < kTransformCount; ++i)
        {
            const std::string name = "T" + std::to_string(i);
            Transform* child = CreateGameObjectWithComponents(name.c_str(), true, 0, components).QueryTransform();
            child->SetParent(root, Transform::SetParentMode::LocalValuesStay);
            transforms.push_back(child);
            g_Owners.push_back(child);
        }
        const uint32_t kinds[3] = {1, 2, 3};
        for (uint32_t kind : kinds)
            for (uint32_t i = 0; i < kTransformCount; ++i)
                keys.push_back({kinetra::NameHash(("T" + std::to_string(i)).c_str()), kind});
        for (uint32_t i = 0; i < kPropertyCount; ++i)
        {
            GenericBinding binding;
            binding.path = keys[i].path;
            binding.attribute = kinetra::NameHash("m_Level");
            floats.push_back(binding);
        }
        const uint32_t count = kPropertyCount + 3 * kTransformCount;
        kinetra::ValueArrayConstant* constant =
            kinetra::CreateValueArrayConstant(count, kinetra::ValueType::kFloat, heap);
        for (uint32_t i = 0; i < kPropertyCount; ++i)
            constant->m_ValueArray[i] = {floats[i].attribute, uint32_t(kinetra::ValueType::kFloat), i};
        const kinetra::ValueType types[3] = {kinetra::ValueType::kPosition, kinetra::ValueType::kQuaternion,
                                             kinetra::ValueType::kScale};
        for (uint32_t k = 0; k < 3; ++k)
            for (uint32_t i = 0; i < kTransformCount; ++i)
                constant->m_ValueArray[kPropertyCount + k * kTransformCount + i] = {keys[i].path, uint32_t(types[k]), i};
        animationSet.m_Constant = constant;
        set.m_FloatBindingCount = kPropertyCount;
        set.m_FloatBindings = floats.data();
        set.m_AnimatedTransformCount = static_cast<uint32_t>(keys.size());
        set.m_TransformBindingCount = static_cast<uint32_t>(keys.size());
        set.m_TransformBindings = keys.data();
        set.m_AnimationSet = &animationSet;
        const LevelBinder binder;
        record = CreateBindingConstantForHierarchy(set, *root, nullptr, false, &binder, heap);
        for (uint32_t v = 0; v < 2; ++v)
        {
            values[v] = kinetra::CreateValueArray(constant, heap);
            for (uint32_t i = 0; i < kTransformCount; ++i)
            {
                const float f = static_cast<float>(i) + 0.5f * static_cast<float>(v + 1);
                values[v]->m_PositionValues[i] = {f, -f, 2 * f, 0};
                const float s = 0.6f + 0.2f * static_cast<float>(v); // unit quaternions (s, 0, 0, c)
                values[v]->m_QuaternionValues[i] = {s, 0, 0, v == 0 ? 0.8f : 0.6f};
                values[v]->m_ScaleValues[i] = {1 + f, 1, 1, 0};
                values[v]->m_FloatValues[i] = f;
            }
        }
        // A change system that follows every transform, so the writes have bits to mark.
        TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
        system = dispatch.RegisterSystem("AnimationWriteBackBench", TransformChangeKind::kPositionChanged |
                                                                     TransformChangeKind::kRotationChanged |
                                                                     TransformChangeKind::kScaleChanged);
        for (Transform* transform : transforms)
        {
            const TransformAccess access = transform->GetTransformAccess();
            dispatch.SetSystemInterested(*access.hierarchy, access.index, system, true);
        }
        const TransformAccess rootAccess = root->GetTransformAccess();
        dispatch.SetSystemInterested(*rootAccess.hierarchy, rootAccess.index, system, true);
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

// The transforms and floats hold what the values of array v say.
void CheckWritten(const kinetra::ValueArray& values)
{
    const Fixture& fixture = GetFixture();
    for (uint32_t i = 0; i < kTransformCount; ++i)
    {
        const TransformTRS& trs = fixture.transforms[i]->GetTransformAccess().hierarchy->localTRS
                                      [fixture.transforms[i]->GetTransformAccessUnsynced().index];
        CheckResult(trs.position.x == values.m_PositionValues[i].x && trs.scale.x == values.m_ScaleValues[i].x &&
                        trs.rotation.x == values.m_QuaternionValues[i].x,
                    "a transform does not hold the values written");
        CheckResult(g_Levels[i] == values.m_FloatValues[i], "a property does not hold the value written");
    }
}

void BM_BoundWriteBack(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    uint32_t round = 0;
    for (auto _ : state)
    {
        const kinetra::ValueArray& values = *fixture.values[round++ & 1];
        WriteBoundTransformValues(*fixture.record, values, nullptr, 0);
        ApplyFloatBindings(*fixture.record, values);
        benchmark::ClobberMemory();
    }
    CheckWritten(*fixture.values[(round - 1) & 1]);
    GetTransformChangeDispatch()->AnyChangedAndClear(uint64_t(1) << fixture.system);
    state.SetItemsProcessed(state.iterations() * (kTransformCount + kPropertyCount));
}
BENCHMARK(BM_BoundWriteBack)->Unit(benchmark::kMicrosecond);

// The same stores, marks and wake-ups written out by hand over the hierarchy's arrays: no binding
// walk, no comparisons; rotations normalised as the write-back stores them, the masks a position,
// rotation and scale write marks for a childless transform, each property's owner woken once.
void BM_PlainWriteBack(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    std::vector<uint32_t> slots;
    for (Transform* transform : fixture.transforms)
        slots.push_back(transform->GetTransformAccess().index);
    TransformHierarchy& hierarchy = *fixture.root->GetTransformAccess().hierarchy;
    uint32_t round = 0;
    for (auto _ : state)
    {
        const kinetra::ValueArray& values = *fixture.values[round++ & 1];
        const uint64_t self = hierarchy.selfOnlyInterestMask;
        uint64_t any = 0;
        for (uint32_t i = 0; i < kTransformCount; ++i)
        {
            const uint32_t slot = slots[i];
            TransformTRS& trs = hierarchy.localTRS[slot];
            const kinetra::float4& p = values.m_PositionValues[i];
            const kinetra::float4& q = values.m_QuaternionValues[i];
            const kinetra::float4& s = values.m_ScaleValues[i];
            trs.position = Vector4f(p.x, p.y, p.z, 0.0f);
            const float inverse = 1.0f / std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            trs.rotation = Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
            trs.scale = Vector4f(s.x, s.y, s.z, 0.0f);
            UpdateScaleClass(hierarchy, static_cast<int32_t>(slot));
            const uint64_t bits = hierarchy.interestBits[slot] &
                                  (self | hierarchy.positionInterestMask | hierarchy.rotationInterestMask |
                                   hierarchy.scaleInterestMask);
            hierarchy.changedBits[slot] |= bits;
            any |= bits;
        }
        hierarchy.anyChanged |= any;
        GetTransformChangeDispatch()->QueueHierarchy(hierarchy);
        for (uint32_t i = 0; i < kPropertyCount; ++i)
        {
            g_Levels[i] = values.m_FloatValues[i];
            g_Owners[i]->AwakeFromLoad(AwakeFromLoadMode::AnimatedValuesWritten);
        }
        benchmark::ClobberMemory();
    }
    CheckWritten(*fixture.values[(round - 1) & 1]);
    GetTransformChangeDispatch()->AnyChangedAndClear(uint64_t(1) << fixture.system);
    state.SetItemsProcessed(state.iterations() * (kTransformCount + kPropertyCount));
}
BENCHMARK(BM_PlainWriteBack)->Unit(benchmark::kMicrosecond);
} // namespace AnimationWriteBackBench

int main(int argc, char** argv)
{
    AnimationWriteBackBench::GetFixture();
    return RunBenchmarksOrGoals(argc, argv, {{"BM_BoundWriteBack", "BM_PlainWriteBack", 1.5}}, 5);
}
