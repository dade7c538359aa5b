#pragma once
// A whole particle system on an active game object (with its renderer), for tests of the component's
// operations: a 5 s loop of 5 s particles emitting 10 a second from the emitter's centre, no delay,
// no prewarm, stopped. Without a time manager game time reads 0.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Camera/CullResults.h"

#include <gtest/gtest.h>

class GameObject;

// A camera at the origin looking down -z, as the drawing tests' views take it.
inline RendererTypeVisibilityView ParticleTestView()
{
    RendererTypeVisibilityView view;
    view.worldToCameraMatrix = Matrix4x4f::Identity;
    view.viewMatrix = Matrix4x4f::Identity;
    view.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    view.velocity = Vector3f(0.0f, 0.0f, 0.0f);
    view.nearClip = 0.3f;
    view.farClip = 100.0f;
    view.farPlaneWidth = 50.0f;
    return view;
}

class ParticleSystemObjectTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* m_Object = nullptr;
    ParticleSystem* m_System = nullptr;
};
