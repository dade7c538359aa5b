#pragma once
// A whole particle system on an active game object (with its renderer), for tests of the component's
// operations: a 5 s loop of 5 s particles emitting 10 a second from the emitter's centre, no delay,
// no prewarm, stopped. Without a time manager game time reads 0.
#include "Modules/ParticleSystem/Public/ParticleSystem.h"

#include <gtest/gtest.h>

class GameObject;

class ParticleSystemObjectTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject* m_Object = nullptr;
    ParticleSystem* m_System = nullptr;
};
