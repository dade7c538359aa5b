#pragma once
// A humanoid built in code for the humanoid runtime's tests: a T-pose skeleton (Y up, the body's
// right at +X, about 1.7 units tall) of the 25 human bones under a root node, with chosen optional
// bones and finger bones left out, made into a set-up Human. Owns everything it builds.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace kinetra::test
{
struct HumanoidOptions
{
    bool chest = true;
    bool upperChest = true;
    bool neck = true;
    bool shoulders = true;
    bool toes = true;
    bool eyes = true;
    bool jaw = true;
    bool fingers = false;
};

class TestHumanoid
{
public:
    explicit TestHumanoid(const HumanoidOptions& options = {});
    ~TestHumanoid();
    TestHumanoid(const TestHumanoid&) = delete;
    TestHumanoid& operator=(const TestHumanoid&) = delete;

    Human& GetHuman() { return *m_Human; }
    const Skeleton& GetSkeleton() const { return *m_Human->m_Skeleton; }
    int32_t Node(HumanBone bone) const { return m_Human->m_HumanBoneIndex[static_cast<uint32_t>(bone)]; }
    // The T pose the human was set up from.
    const SkeletonPose& SetupGlobal() const { return *m_SetupGlobal; }
    // Poses of the human skeleton for a test to write.
    SkeletonPose& Local() { return *m_Local; }
    SkeletonPose& Global() { return *m_Global; }
    SkeletonPose& Scratch() { return *m_Scratch; }
    // The pose retargeted with an identity root into Local and Global (globals computed).
    void Retarget(const HumanPose& pose);

private:
    memory::HeapAllocator m_Allocator{kMemTest};
    Human* m_Human = nullptr;
    SkeletonPose* m_SetupGlobal = nullptr;
    SkeletonPose* m_Local = nullptr;
    SkeletonPose* m_Global = nullptr;
    SkeletonPose* m_Scratch = nullptr;
};

// The T-pose position of a human bone.
float4 TPosePosition(HumanBone bone);

// Vectors compare on x, y and z; rotations up to sign.
inline void ExpectNearVector(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectSameRotation(const float4& actual, const float4& expected, float tolerance = 1e-5f)
{
    const float4 aligned = Dot(actual, expected) < 0 ? -1.0f * actual : actual;
    EXPECT_NEAR(aligned.x, expected.x, tolerance);
    EXPECT_NEAR(aligned.y, expected.y, tolerance);
    EXPECT_NEAR(aligned.z, expected.z, tolerance);
    EXPECT_NEAR(aligned.w, expected.w, tolerance);
}
} // namespace kinetra::test
