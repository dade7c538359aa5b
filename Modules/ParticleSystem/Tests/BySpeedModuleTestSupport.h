#pragma once
// The stored form shared by the modules that follow a particle's speed over a range with a curve per
// axis (rotation and size by speed).
#include "Modules/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"

#include <gtest/gtest.h>

namespace ParticleModuleTestSupport
{
// Written enabled, with separate axes, a curve on y and a range starting below zero, the module reads
// back as written but for the range's start, which is clamped to zero.
template <class Module> void ExpectBySpeedStoredFormClampsTheRangeAndKeepsTheCurves()
{
    Module written(kMemParticles);
    written.SetEnabled(true);
    MakeCurveFor(MinMaxCurveKernel::Curve, written.y);
    written.range = Vector2f(-1.0f, 3.0f);
    written.separateAxes = true;
    ByteBuffer bytes(kMemTest);
    WriteValue(written, bytes);
    Module read(kMemParticles);
    ReadValue(read, bytes);
    EXPECT_TRUE(read.GetEnabled());
    EXPECT_TRUE(read.separateAxes);
    EXPECT_EQ(read.range, Vector2f(0.0f, 3.0f));
    EXPECT_EQ(read.y.GetState(), MinMaxCurveState::Curve);
    EXPECT_TRUE(read.y.IsPolynomialValid());
    EXPECT_EQ(read.y.Evaluate(0.3f, 0.0f), written.y.Evaluate(0.3f, 0.0f));
}
} // namespace ParticleModuleTestSupport
