#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

#include "Modules/ParticleSystem/Public/ParticleSystem.h"
#include "Runtime/Utilities/CRC32.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace ParticleSystemModulePropertyBindingsCpp
{
// --- the attribute names, one table per module ---
constexpr ParticlePropertyRow kClampVelocityRows[] = {
    {"ClampVelocityModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"ClampVelocityModule.x.scalar", ParticlePropertyValueType::Float, 1},
    {"ClampVelocityModule.x.minScalar", ParticlePropertyValueType::Float, 2},
    {"ClampVelocityModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"ClampVelocityModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"ClampVelocityModule.z.scalar", ParticlePropertyValueType::Float, 5},
    {"ClampVelocityModule.z.minScalar", ParticlePropertyValueType::Float, 6},
    {"ClampVelocityModule.magnitude.scalar", ParticlePropertyValueType::Float, 7},
    {"ClampVelocityModule.magnitude.minScalar", ParticlePropertyValueType::Float, 8},
    {"ClampVelocityModule.dampen", ParticlePropertyValueType::Float, 9},
    {"ClampVelocityModule.drag.scalar", ParticlePropertyValueType::Float, 10},
    {"ClampVelocityModule.drag.minScalar", ParticlePropertyValueType::Float, 11},
};
constexpr ParticlePropertyRow kCollisionRows[] = {
    {"CollisionModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"CollisionModule.m_Dampen.scalar", ParticlePropertyValueType::Float, 1},
    {"CollisionModule.m_Dampen.minScalar", ParticlePropertyValueType::Float, 2},
    {"CollisionModule.m_Bounce.scalar", ParticlePropertyValueType::Float, 3},
    {"CollisionModule.m_Bounce.minScalar", ParticlePropertyValueType::Float, 4},
    {"CollisionModule.m_EnergyLossOnCollision.scalar", ParticlePropertyValueType::Float, 5},
    {"CollisionModule.m_EnergyLossOnCollision.minScalar", ParticlePropertyValueType::Float, 6},
    {"CollisionModule.minKillSpeed", ParticlePropertyValueType::Float, 7},
    {"CollisionModule.maxKillSpeed", ParticlePropertyValueType::Float, 8},
    {"CollisionModule.collidesWithDynamic", ParticlePropertyValueType::Float, 9},
    {"CollisionModule.radiusScale", ParticlePropertyValueType::Float, 10},
    {"CollisionModule.colliderForce", ParticlePropertyValueType::Float, 11},
};
constexpr ParticlePropertyRow kColorBySpeedRows[] = {
    {"ColorBySpeedModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"ColorBySpeedModule.gradient.minColor.r", ParticlePropertyValueType::Float, 1},
    {"ColorBySpeedModule.gradient.minColor.g", ParticlePropertyValueType::Float, 2},
    {"ColorBySpeedModule.gradient.minColor.b", ParticlePropertyValueType::Float, 3},
    {"ColorBySpeedModule.gradient.minColor.a", ParticlePropertyValueType::Float, 4},
    {"ColorBySpeedModule.gradient.maxColor.r", ParticlePropertyValueType::Float, 5},
    {"ColorBySpeedModule.gradient.maxColor.g", ParticlePropertyValueType::Float, 6},
    {"ColorBySpeedModule.gradient.maxColor.b", ParticlePropertyValueType::Float, 7},
    {"ColorBySpeedModule.gradient.maxColor.a", ParticlePropertyValueType::Float, 8},
    {"ColorBySpeedModule.range.x", ParticlePropertyValueType::Float, 9},
    {"ColorBySpeedModule.range.y", ParticlePropertyValueType::Float, 10},
};
constexpr ParticlePropertyRow kColorRows[] = {
    {"ColorModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"ColorModule.gradient.minColor.r", ParticlePropertyValueType::Float, 1},
    {"ColorModule.gradient.minColor.g", ParticlePropertyValueType::Float, 2},
    {"ColorModule.gradient.minColor.b", ParticlePropertyValueType::Float, 3},
    {"ColorModule.gradient.minColor.a", ParticlePropertyValueType::Float, 4},
    {"ColorModule.gradient.maxColor.r", ParticlePropertyValueType::Float, 5},
    {"ColorModule.gradient.maxColor.g", ParticlePropertyValueType::Float, 6},
    {"ColorModule.gradient.maxColor.b", ParticlePropertyValueType::Float, 7},
    {"ColorModule.gradient.maxColor.a", ParticlePropertyValueType::Float, 8},
};
constexpr ParticlePropertyRow kCustomDataRows[] = {
    {"CustomDataModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"CustomDataModule.vector0_0.scalar", ParticlePropertyValueType::Float, 1},
    {"CustomDataModule.vector0_0.minScalar", ParticlePropertyValueType::Float, 2},
    {"CustomDataModule.vector0_1.scalar", ParticlePropertyValueType::Float, 3},
    {"CustomDataModule.vector0_1.minScalar", ParticlePropertyValueType::Float, 4},
    {"CustomDataModule.vector0_2.scalar", ParticlePropertyValueType::Float, 5},
    {"CustomDataModule.vector0_2.minScalar", ParticlePropertyValueType::Float, 6},
    {"CustomDataModule.vector0_3.scalar", ParticlePropertyValueType::Float, 7},
    {"CustomDataModule.vector0_3.minScalar", ParticlePropertyValueType::Float, 8},
    {"CustomDataModule.vector1_0.scalar", ParticlePropertyValueType::Float, 9},
    {"CustomDataModule.vector1_0.minScalar", ParticlePropertyValueType::Float, 10},
    {"CustomDataModule.vector1_1.scalar", ParticlePropertyValueType::Float, 11},
    {"CustomDataModule.vector1_1.minScalar", ParticlePropertyValueType::Float, 12},
    {"CustomDataModule.vector1_2.scalar", ParticlePropertyValueType::Float, 13},
    {"CustomDataModule.vector1_2.minScalar", ParticlePropertyValueType::Float, 14},
    {"CustomDataModule.vector1_3.scalar", ParticlePropertyValueType::Float, 15},
    {"CustomDataModule.vector1_3.minScalar", ParticlePropertyValueType::Float, 16},
    {"CustomDataModule.color0.minColor.r", ParticlePropertyValueType::Float, 17},
    {"CustomDataModule.color0.minColor.g", ParticlePropertyValueType::Float, 18},
    {"CustomDataModule.color0.minColor.b", ParticlePropertyValueType::Float, 19},
    {"CustomDataModule.color0.minColor.a", ParticlePropertyValueType::Float, 20},
    {"CustomDataModule.color0.maxColor.r", ParticlePropertyValueType::Float, 21},
    {"CustomDataModule.color0.maxColor.g", ParticlePropertyValueType::Float, 22},
    {"CustomDataModule.color0.maxColor.b", ParticlePropertyValueType::Float, 23},
    {"CustomDataModule.color0.maxColor.a", ParticlePropertyValueType::Float, 24},
    {"CustomDataModule.color1.minColor.r", ParticlePropertyValueType::Float, 25},
    {"CustomDataModule.color1.minColor.g", ParticlePropertyValueType::Float, 26},
    {"CustomDataModule.color1.minColor.b", ParticlePropertyValueType::Float, 27},
    {"CustomDataModule.color1.minColor.a", ParticlePropertyValueType::Float, 28},
    {"CustomDataModule.color1.maxColor.r", ParticlePropertyValueType::Float, 29},
    {"CustomDataModule.color1.maxColor.g", ParticlePropertyValueType::Float, 30},
    {"CustomDataModule.color1.maxColor.b", ParticlePropertyValueType::Float, 31},
    {"CustomDataModule.color1.maxColor.a", ParticlePropertyValueType::Float, 32},
};
constexpr ParticlePropertyRow kExternalForcesRows[] = {
    {"ExternalForcesModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"ExternalForcesModule.multiplierCurve.scalar", ParticlePropertyValueType::Float, 1},
    {"ExternalForcesModule.multiplierCurve.minScalar", ParticlePropertyValueType::Float, 2},
};
constexpr ParticlePropertyRow kEmissionRows[] = {
    {"EmissionModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"EmissionModule.rateOverTime.scalar", ParticlePropertyValueType::Float, 1},
    {"EmissionModule.rateOverTime.minScalar", ParticlePropertyValueType::Float, 2},
    {"EmissionModule.rateOverDistance.scalar", ParticlePropertyValueType::Float, 3},
    {"EmissionModule.rateOverDistance.minScalar", ParticlePropertyValueType::Float, 4},
    {"EmissionModule.m_Bursts.Array.data[0].countCurve.scalar", ParticlePropertyValueType::Float, 5},
    {"EmissionModule.m_Bursts.Array.data[0].countCurve.minScalar", ParticlePropertyValueType::Float, 6},
    {"EmissionModule.m_Bursts.Array.data[1].countCurve.scalar", ParticlePropertyValueType::Float, 7},
    {"EmissionModule.m_Bursts.Array.data[1].countCurve.minScalar", ParticlePropertyValueType::Float, 8},
    {"EmissionModule.m_Bursts.Array.data[2].countCurve.scalar", ParticlePropertyValueType::Float, 9},
    {"EmissionModule.m_Bursts.Array.data[2].countCurve.minScalar", ParticlePropertyValueType::Float, 10},
    {"EmissionModule.m_Bursts.Array.data[3].countCurve.scalar", ParticlePropertyValueType::Float, 11},
    {"EmissionModule.m_Bursts.Array.data[3].countCurve.minScalar", ParticlePropertyValueType::Float, 12},
    {"EmissionModule.m_Bursts.Array.data[4].countCurve.scalar", ParticlePropertyValueType::Float, 13},
    {"EmissionModule.m_Bursts.Array.data[4].countCurve.minScalar", ParticlePropertyValueType::Float, 14},
    {"EmissionModule.m_Bursts.Array.data[5].countCurve.scalar", ParticlePropertyValueType::Float, 15},
    {"EmissionModule.m_Bursts.Array.data[5].countCurve.minScalar", ParticlePropertyValueType::Float, 16},
    {"EmissionModule.m_Bursts.Array.data[6].countCurve.scalar", ParticlePropertyValueType::Float, 17},
    {"EmissionModule.m_Bursts.Array.data[6].countCurve.minScalar", ParticlePropertyValueType::Float, 18},
    {"EmissionModule.m_Bursts.Array.data[7].countCurve.scalar", ParticlePropertyValueType::Float, 19},
    {"EmissionModule.m_Bursts.Array.data[7].countCurve.minScalar", ParticlePropertyValueType::Float, 20},
    {"EmissionModule.m_Bursts.Array.data[0].time", ParticlePropertyValueType::Float, 21},
    {"EmissionModule.m_Bursts.Array.data[1].time", ParticlePropertyValueType::Float, 22},
    {"EmissionModule.m_Bursts.Array.data[2].time", ParticlePropertyValueType::Float, 23},
    {"EmissionModule.m_Bursts.Array.data[3].time", ParticlePropertyValueType::Float, 24},
    {"EmissionModule.m_Bursts.Array.data[4].time", ParticlePropertyValueType::Float, 25},
    {"EmissionModule.m_Bursts.Array.data[5].time", ParticlePropertyValueType::Float, 26},
    {"EmissionModule.m_Bursts.Array.data[6].time", ParticlePropertyValueType::Float, 27},
    {"EmissionModule.m_Bursts.Array.data[7].time", ParticlePropertyValueType::Float, 28},
    {"EmissionModule.m_Bursts.Array.data[0].cycleCount", ParticlePropertyValueType::Float, 29},
    {"EmissionModule.m_Bursts.Array.data[1].cycleCount", ParticlePropertyValueType::Float, 30},
    {"EmissionModule.m_Bursts.Array.data[2].cycleCount", ParticlePropertyValueType::Float, 31},
    {"EmissionModule.m_Bursts.Array.data[3].cycleCount", ParticlePropertyValueType::Float, 32},
    {"EmissionModule.m_Bursts.Array.data[4].cycleCount", ParticlePropertyValueType::Float, 33},
    {"EmissionModule.m_Bursts.Array.data[5].cycleCount", ParticlePropertyValueType::Float, 34},
    {"EmissionModule.m_Bursts.Array.data[6].cycleCount", ParticlePropertyValueType::Float, 35},
    {"EmissionModule.m_Bursts.Array.data[7].cycleCount", ParticlePropertyValueType::Float, 36},
    {"EmissionModule.m_Bursts.Array.data[0].repeatInterval", ParticlePropertyValueType::Float, 37},
    {"EmissionModule.m_Bursts.Array.data[1].repeatInterval", ParticlePropertyValueType::Float, 38},
    {"EmissionModule.m_Bursts.Array.data[2].repeatInterval", ParticlePropertyValueType::Float, 39},
    {"EmissionModule.m_Bursts.Array.data[3].repeatInterval", ParticlePropertyValueType::Float, 40},
    {"EmissionModule.m_Bursts.Array.data[4].repeatInterval", ParticlePropertyValueType::Float, 41},
    {"EmissionModule.m_Bursts.Array.data[5].repeatInterval", ParticlePropertyValueType::Float, 42},
    {"EmissionModule.m_Bursts.Array.data[6].repeatInterval", ParticlePropertyValueType::Float, 43},
    {"EmissionModule.m_Bursts.Array.data[7].repeatInterval", ParticlePropertyValueType::Float, 44},
    {"EmissionModule.m_Bursts.Array.data[0].probability", ParticlePropertyValueType::Float, 45},
    {"EmissionModule.m_Bursts.Array.data[1].probability", ParticlePropertyValueType::Float, 46},
    {"EmissionModule.m_Bursts.Array.data[2].probability", ParticlePropertyValueType::Float, 47},
    {"EmissionModule.m_Bursts.Array.data[3].probability", ParticlePropertyValueType::Float, 48},
    {"EmissionModule.m_Bursts.Array.data[4].probability", ParticlePropertyValueType::Float, 49},
    {"EmissionModule.m_Bursts.Array.data[5].probability", ParticlePropertyValueType::Float, 50},
    {"EmissionModule.m_Bursts.Array.data[6].probability", ParticlePropertyValueType::Float, 51},
    {"EmissionModule.m_Bursts.Array.data[7].probability", ParticlePropertyValueType::Float, 52},
    {"EmissionModule.m_BurstCount", ParticlePropertyValueType::Float, 53},
};
constexpr ParticlePropertyRow kForceRows[] = {
    {"ForceModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"ForceModule.x.scalar", ParticlePropertyValueType::Float, 1},
    {"ForceModule.x.minScalar", ParticlePropertyValueType::Float, 2},
    {"ForceModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"ForceModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"ForceModule.z.scalar", ParticlePropertyValueType::Float, 5},
    {"ForceModule.z.minScalar", ParticlePropertyValueType::Float, 6},
    {"ForceModule.randomizePerFrame", ParticlePropertyValueType::Bool, 7},
};
constexpr ParticlePropertyRow kInheritVelocityRows[] = {
    {"InheritVelocityModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"InheritVelocityModule.m_Curve.scalar", ParticlePropertyValueType::Float, 1},
    {"InheritVelocityModule.m_Curve.minScalar", ParticlePropertyValueType::Float, 2},
};
constexpr ParticlePropertyRow kInitialRows[] = {
    {"looping", ParticlePropertyValueType::Bool, 0},
    {"simulationSpeed", ParticlePropertyValueType::Float, 1},
    {"startDelay", ParticlePropertyValueType::Float, 2},
    {"InitialModule.startLifetime.scalar", ParticlePropertyValueType::Float, 3},
    {"InitialModule.startLifetime.minScalar", ParticlePropertyValueType::Float, 4},
    {"InitialModule.startSpeed.scalar", ParticlePropertyValueType::Float, 5},
    {"InitialModule.startSpeed.minScalar", ParticlePropertyValueType::Float, 6},
    {"InitialModule.startSize.scalar", ParticlePropertyValueType::Float, 7},
    {"InitialModule.startSize.minScalar", ParticlePropertyValueType::Float, 8},
    {"InitialModule.startSizeY.scalar", ParticlePropertyValueType::Float, 9},
    {"InitialModule.startSizeY.minScalar", ParticlePropertyValueType::Float, 10},
    {"InitialModule.startSizeZ.scalar", ParticlePropertyValueType::Float, 11},
    {"InitialModule.startSizeZ.minScalar", ParticlePropertyValueType::Float, 12},
    {"InitialModule.startRotationX.scalar", ParticlePropertyValueType::Float, 13},
    {"InitialModule.startRotationX.minScalar", ParticlePropertyValueType::Float, 14},
    {"InitialModule.startRotationY.scalar", ParticlePropertyValueType::Float, 15},
    {"InitialModule.startRotationY.minScalar", ParticlePropertyValueType::Float, 16},
    {"InitialModule.startRotation.scalar", ParticlePropertyValueType::Float, 17},
    {"InitialModule.startRotation.minScalar", ParticlePropertyValueType::Float, 18},
    {"InitialModule.startColor.minColor.r", ParticlePropertyValueType::Float, 19},
    {"InitialModule.startColor.minColor.g", ParticlePropertyValueType::Float, 20},
    {"InitialModule.startColor.minColor.b", ParticlePropertyValueType::Float, 21},
    {"InitialModule.startColor.minColor.a", ParticlePropertyValueType::Float, 22},
    {"InitialModule.startColor.maxColor.r", ParticlePropertyValueType::Float, 23},
    {"InitialModule.startColor.maxColor.g", ParticlePropertyValueType::Float, 24},
    {"InitialModule.startColor.maxColor.b", ParticlePropertyValueType::Float, 25},
    {"InitialModule.startColor.maxColor.a", ParticlePropertyValueType::Float, 26},
    {"InitialModule.randomizeRotationDirection", ParticlePropertyValueType::Float, 27},
    {"InitialModule.gravityModifier.scalar", ParticlePropertyValueType::Float, 28},
    {"InitialModule.gravityModifier.minScalar", ParticlePropertyValueType::Float, 29},
};
constexpr ParticlePropertyRow kLightsRows[] = {
    {"LightsModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"LightsModule.ratio", ParticlePropertyValueType::Float, 1},
    {"LightsModule.randomDistribution", ParticlePropertyValueType::Bool, 2},
    {"LightsModule.useParticleColor", ParticlePropertyValueType::Bool, 3},
    {"LightsModule.sizeAffectsRange", ParticlePropertyValueType::Bool, 4},
    {"LightsModule.alphaAffectsIntensity", ParticlePropertyValueType::Bool, 5},
    {"LightsModule.rangeCurve.scalar", ParticlePropertyValueType::Float, 6},
    {"LightsModule.rangeCurve.minScalar", ParticlePropertyValueType::Float, 7},
    {"LightsModule.intensityCurve.scalar", ParticlePropertyValueType::Float, 8},
    {"LightsModule.intensityCurve.minScalar", ParticlePropertyValueType::Float, 9},
};
constexpr ParticlePropertyRow kNoiseRows[] = {
    {"NoiseModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"NoiseModule.strength.scalar", ParticlePropertyValueType::Float, 1},
    {"NoiseModule.strength.minScalar", ParticlePropertyValueType::Float, 2},
    {"NoiseModule.strengthY.scalar", ParticlePropertyValueType::Float, 3},
    {"NoiseModule.strengthY.minScalar", ParticlePropertyValueType::Float, 4},
    {"NoiseModule.strengthZ.scalar", ParticlePropertyValueType::Float, 5},
    {"NoiseModule.strengthZ.minScalar", ParticlePropertyValueType::Float, 6},
    {"NoiseModule.frequency", ParticlePropertyValueType::Float, 7},
    {"NoiseModule.damping", ParticlePropertyValueType::Bool, 8},
    {"NoiseModule.octaveMultiplier", ParticlePropertyValueType::Float, 9},
    {"NoiseModule.octaveScale", ParticlePropertyValueType::Float, 10},
    {"NoiseModule.scrollSpeed.scalar", ParticlePropertyValueType::Float, 11},
    {"NoiseModule.scrollSpeed.minScalar", ParticlePropertyValueType::Float, 12},
    {"NoiseModule.remap.scalar", ParticlePropertyValueType::Float, 13},
    {"NoiseModule.remap.minScalar", ParticlePropertyValueType::Float, 14},
    {"NoiseModule.remapY.scalar", ParticlePropertyValueType::Float, 15},
    {"NoiseModule.remapY.minScalar", ParticlePropertyValueType::Float, 16},
    {"NoiseModule.remapZ.scalar", ParticlePropertyValueType::Float, 17},
    {"NoiseModule.remapZ.minScalar", ParticlePropertyValueType::Float, 18},
    {"NoiseModule.positionAmount.scalar", ParticlePropertyValueType::Float, 19},
    {"NoiseModule.positionAmount.minScalar", ParticlePropertyValueType::Float, 20},
    {"NoiseModule.rotationAmount.scalar", ParticlePropertyValueType::Float, 21},
    {"NoiseModule.rotationAmount.minScalar", ParticlePropertyValueType::Float, 22},
    {"NoiseModule.sizeAmount.scalar", ParticlePropertyValueType::Float, 23},
    {"NoiseModule.sizeAmount.minScalar", ParticlePropertyValueType::Float, 24},
};
constexpr ParticlePropertyRow kRotationBySpeedRows[] = {
    {"RotationBySpeedModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"RotationBySpeedModule.x.scalar", ParticlePropertyValueType::Float, 1},
    {"RotationBySpeedModule.x.minScalar", ParticlePropertyValueType::Float, 2},
    {"RotationBySpeedModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"RotationBySpeedModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"RotationBySpeedModule.curve.scalar", ParticlePropertyValueType::Float, 5},
    {"RotationBySpeedModule.curve.minScalar", ParticlePropertyValueType::Float, 6},
    {"RotationBySpeedModule.range.x", ParticlePropertyValueType::Float, 7},
    {"RotationBySpeedModule.range.y", ParticlePropertyValueType::Float, 8},
};
constexpr ParticlePropertyRow kRotationRows[] = {
    {"RotationModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"RotationModule.x.scalar", ParticlePropertyValueType::Float, 1},
    {"RotationModule.x.minScalar", ParticlePropertyValueType::Float, 2},
    {"RotationModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"RotationModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"RotationModule.curve.scalar", ParticlePropertyValueType::Float, 5},
    {"RotationModule.curve.minScalar", ParticlePropertyValueType::Float, 6},
};
constexpr ParticlePropertyRow kShapeRows[] = {
    {"ShapeModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"ShapeModule.radius.value", ParticlePropertyValueType::Float, 1},
    {"ShapeModule.radius.spread", ParticlePropertyValueType::Float, 2},
    {"ShapeModule.radius.speed.scalar", ParticlePropertyValueType::Float, 3},
    {"ShapeModule.radius.speed.minScalar", ParticlePropertyValueType::Float, 4},
    {"ShapeModule.radiusThickness", ParticlePropertyValueType::Float, 5},
    {"ShapeModule.angle", ParticlePropertyValueType::Float, 6},
    {"ShapeModule.length", ParticlePropertyValueType::Float, 7},
    {"ShapeModule.boxThickness.x", ParticlePropertyValueType::Float, 8},
    {"ShapeModule.boxThickness.y", ParticlePropertyValueType::Float, 9},
    {"ShapeModule.boxThickness.z", ParticlePropertyValueType::Float, 10},
    {"ShapeModule.arc.value", ParticlePropertyValueType::Float, 11},
    {"ShapeModule.arc.spread", ParticlePropertyValueType::Float, 12},
    {"ShapeModule.arc.speed.scalar", ParticlePropertyValueType::Float, 13},
    {"ShapeModule.arc.speed.minScalar", ParticlePropertyValueType::Float, 14},
    {"ShapeModule.m_MeshMaterialIndex", ParticlePropertyValueType::Float, 15},
    {"ShapeModule.m_MeshNormalOffset", ParticlePropertyValueType::Float, 16},
    {"ShapeModule.m_MeshSpawn.value", ParticlePropertyValueType::Float, 17},
    {"ShapeModule.m_MeshSpawn.spread", ParticlePropertyValueType::Float, 18},
    {"ShapeModule.m_MeshSpawn.speed.scalar", ParticlePropertyValueType::Float, 19},
    {"ShapeModule.m_MeshSpawn.speed.minScalar", ParticlePropertyValueType::Float, 20},
    {"ShapeModule.alignToDirection", ParticlePropertyValueType::Bool, 21},
    {"ShapeModule.randomDirectionAmount", ParticlePropertyValueType::Float, 22},
    {"ShapeModule.sphericalDirectionAmount", ParticlePropertyValueType::Float, 23},
    {"ShapeModule.randomPositionAmount", ParticlePropertyValueType::Float, 24},
    {"ShapeModule.m_UseMeshMaterialIndex", ParticlePropertyValueType::Bool, 25},
    {"ShapeModule.m_UseMeshColors", ParticlePropertyValueType::Bool, 26},
    {"ShapeModule.m_Position.x", ParticlePropertyValueType::Float, 27},
    {"ShapeModule.m_Position.y", ParticlePropertyValueType::Float, 28},
    {"ShapeModule.m_Position.z", ParticlePropertyValueType::Float, 29},
    {"ShapeModule.m_Rotation.x", ParticlePropertyValueType::Float, 30},
    {"ShapeModule.m_Rotation.y", ParticlePropertyValueType::Float, 31},
    {"ShapeModule.m_Rotation.z", ParticlePropertyValueType::Float, 32},
    {"ShapeModule.m_Scale.x", ParticlePropertyValueType::Float, 33},
    {"ShapeModule.m_Scale.y", ParticlePropertyValueType::Float, 34},
    {"ShapeModule.m_Scale.z", ParticlePropertyValueType::Float, 35},
    {"ShapeModule.m_TextureClipThreshold", ParticlePropertyValueType::Float, 36},
};
constexpr ParticlePropertyRow kSizeBySpeedRows[] = {
    {"SizeBySpeedModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"SizeBySpeedModule.curve.scalar", ParticlePropertyValueType::Float, 1},
    {"SizeBySpeedModule.curve.minScalar", ParticlePropertyValueType::Float, 2},
    {"SizeBySpeedModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"SizeBySpeedModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"SizeBySpeedModule.z.scalar", ParticlePropertyValueType::Float, 5},
    {"SizeBySpeedModule.z.minScalar", ParticlePropertyValueType::Float, 6},
    {"SizeBySpeedModule.range.x", ParticlePropertyValueType::Float, 7},
    {"SizeBySpeedModule.range.y", ParticlePropertyValueType::Float, 8},
};
constexpr ParticlePropertyRow kSizeRows[] = {
    {"SizeModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"SizeModule.curve.scalar", ParticlePropertyValueType::Float, 1},
    {"SizeModule.curve.minScalar", ParticlePropertyValueType::Float, 2},
    {"SizeModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"SizeModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"SizeModule.z.scalar", ParticlePropertyValueType::Float, 5},
    {"SizeModule.z.minScalar", ParticlePropertyValueType::Float, 6},
};
constexpr ParticlePropertyRow kTrailRows[] = {
    {"TrailModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"TrailModule.ratio", ParticlePropertyValueType::Float, 1},
    {"TrailModule.lifetime.scalar", ParticlePropertyValueType::Float, 2},
    {"TrailModule.lifetime.minScalar", ParticlePropertyValueType::Float, 3},
    {"TrailModule.minVertexDistance", ParticlePropertyValueType::Float, 4},
    {"TrailModule.dieWithParticles", ParticlePropertyValueType::Bool, 5},
    {"TrailModule.sizeAffectsWidth", ParticlePropertyValueType::Bool, 6},
    {"TrailModule.sizeAffectsLifetime", ParticlePropertyValueType::Bool, 7},
    {"TrailModule.inheritParticleColor", ParticlePropertyValueType::Bool, 8},
    {"TrailModule.colorOverLifetime.minColor.r", ParticlePropertyValueType::Float, 9},
    {"TrailModule.colorOverLifetime.minColor.g", ParticlePropertyValueType::Float, 10},
    {"TrailModule.colorOverLifetime.minColor.b", ParticlePropertyValueType::Float, 11},
    {"TrailModule.colorOverLifetime.minColor.a", ParticlePropertyValueType::Float, 12},
    {"TrailModule.colorOverLifetime.maxColor.r", ParticlePropertyValueType::Float, 13},
    {"TrailModule.colorOverLifetime.maxColor.g", ParticlePropertyValueType::Float, 14},
    {"TrailModule.colorOverLifetime.maxColor.b", ParticlePropertyValueType::Float, 15},
    {"TrailModule.colorOverLifetime.maxColor.a", ParticlePropertyValueType::Float, 16},
    {"TrailModule.widthOverTrail.scalar", ParticlePropertyValueType::Float, 17},
    {"TrailModule.widthOverTrail.minScalar", ParticlePropertyValueType::Float, 18},
    {"TrailModule.colorOverTrail.minColor.r", ParticlePropertyValueType::Float, 19},
    {"TrailModule.colorOverTrail.minColor.g", ParticlePropertyValueType::Float, 20},
    {"TrailModule.colorOverTrail.minColor.b", ParticlePropertyValueType::Float, 21},
    {"TrailModule.colorOverTrail.minColor.a", ParticlePropertyValueType::Float, 22},
    {"TrailModule.colorOverTrail.maxColor.r", ParticlePropertyValueType::Float, 23},
    {"TrailModule.colorOverTrail.maxColor.g", ParticlePropertyValueType::Float, 24},
    {"TrailModule.colorOverTrail.maxColor.b", ParticlePropertyValueType::Float, 25},
    {"TrailModule.colorOverTrail.maxColor.a", ParticlePropertyValueType::Float, 26},
    {"TrailModule.shadowBias", ParticlePropertyValueType::Float, 27},
};
constexpr ParticlePropertyRow kTriggerRows[] = {
    {"TriggerModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"TriggerModule.radiusScale", ParticlePropertyValueType::Float, 1},
};
constexpr ParticlePropertyRow kUVRows[] = {
    {"UVModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"UVModule.frameOverTime.scalar", ParticlePropertyValueType::Float, 1},
    {"UVModule.frameOverTime.minScalar", ParticlePropertyValueType::Float, 2},
    {"UVModule.startFrame.scalar", ParticlePropertyValueType::Float, 3},
    {"UVModule.startFrame.minScalar", ParticlePropertyValueType::Float, 4},
    {"UVModule.fps", ParticlePropertyValueType::Float, 5},
    {"UVModule.speedRange.x", ParticlePropertyValueType::Float, 6},
    {"UVModule.speedRange.y", ParticlePropertyValueType::Float, 7},
};
constexpr ParticlePropertyRow kVelocityRows[] = {
    {"VelocityModule.enabled", ParticlePropertyValueType::Bool, 0},
    {"VelocityModule.x.scalar", ParticlePropertyValueType::Float, 1},
    {"VelocityModule.x.minScalar", ParticlePropertyValueType::Float, 2},
    {"VelocityModule.y.scalar", ParticlePropertyValueType::Float, 3},
    {"VelocityModule.y.minScalar", ParticlePropertyValueType::Float, 4},
    {"VelocityModule.z.scalar", ParticlePropertyValueType::Float, 5},
    {"VelocityModule.z.minScalar", ParticlePropertyValueType::Float, 6},
    {"VelocityModule.orbitalX.scalar", ParticlePropertyValueType::Float, 7},
    {"VelocityModule.orbitalX.minScalar", ParticlePropertyValueType::Float, 8},
    {"VelocityModule.orbitalY.scalar", ParticlePropertyValueType::Float, 9},
    {"VelocityModule.orbitalY.minScalar", ParticlePropertyValueType::Float, 10},
    {"VelocityModule.orbitalZ.scalar", ParticlePropertyValueType::Float, 11},
    {"VelocityModule.orbitalZ.minScalar", ParticlePropertyValueType::Float, 12},
    {"VelocityModule.orbitalOffsetX.scalar", ParticlePropertyValueType::Float, 13},
    {"VelocityModule.orbitalOffsetX.minScalar", ParticlePropertyValueType::Float, 14},
    {"VelocityModule.orbitalOffsetY.scalar", ParticlePropertyValueType::Float, 15},
    {"VelocityModule.orbitalOffsetY.minScalar", ParticlePropertyValueType::Float, 16},
    {"VelocityModule.orbitalOffsetZ.scalar", ParticlePropertyValueType::Float, 17},
    {"VelocityModule.orbitalOffsetZ.minScalar", ParticlePropertyValueType::Float, 18},
    {"VelocityModule.radial.scalar", ParticlePropertyValueType::Float, 19},
    {"VelocityModule.radial.minScalar", ParticlePropertyValueType::Float, 20},
    {"VelocityModule.speedModifier.scalar", ParticlePropertyValueType::Float, 21},
    {"VelocityModule.speedModifier.minScalar", ParticlePropertyValueType::Float, 22},
};

constexpr size_t kAllRowCounts[] = {
    std::size(kClampVelocityRows), std::size(kCollisionRows),       std::size(kColorBySpeedRows),
    std::size(kColorRows),         std::size(kCustomDataRows),      std::size(kExternalForcesRows),
    std::size(kEmissionRows),      std::size(kForceRows),           std::size(kInheritVelocityRows),
    std::size(kInitialRows),       std::size(kLightsRows),          std::size(kNoiseRows),
    std::size(kRotationBySpeedRows), std::size(kRotationRows),      std::size(kShapeRows),
    std::size(kSizeBySpeedRows),   std::size(kSizeRows),            std::size(kTrailRows),
    std::size(kTriggerRows),       std::size(kUVRows),              std::size(kVelocityRows)};
constexpr size_t kSixRowCounts[] = {std::size(kColorBySpeedRows), std::size(kCustomDataRows), std::size(kSizeRows),
                                    std::size(kUVRows), std::size(kVelocityRows), std::size(kCollisionRows)};

constexpr size_t Sum(const size_t* counts, size_t n)
{
    size_t total = 0;
    for (size_t i = 0; i < n; ++i)
        total += counts[i];
    return total;
}
static_assert(std::size(kClampVelocityRows) == 12 && std::size(kCollisionRows) == 12 &&
              std::size(kColorBySpeedRows) == 11 && std::size(kColorRows) == 9 && std::size(kCustomDataRows) == 33 &&
              std::size(kExternalForcesRows) == 3 && std::size(kEmissionRows) == 54 && std::size(kForceRows) == 8 &&
              std::size(kInheritVelocityRows) == 3 && std::size(kInitialRows) == 30 && std::size(kLightsRows) == 10 &&
              std::size(kNoiseRows) == 25 && std::size(kRotationBySpeedRows) == 9 && std::size(kRotationRows) == 7 &&
              std::size(kShapeRows) == 37 && std::size(kSizeBySpeedRows) == 9 && std::size(kSizeRows) == 7 &&
              std::size(kTrailRows) == 28 && std::size(kTriggerRows) == 2 && std::size(kUVRows) == 8 &&
              std::size(kVelocityRows) == 23);
static_assert(Sum(kAllRowCounts, std::size(kAllRowCounts)) == kParticlePropertyCount);
static_assert(Sum(kAllRowCounts, std::size(kAllRowCounts)) - Sum(kSixRowCounts, std::size(kSixRowCounts)) ==
              kParticlePropertyCountWithoutSix);

// --- where the settings live ---

constexpr float kUnbounded = std::numeric_limits<float>::infinity();
constexpr float kMaxFrame = 0.9999f;
constexpr float kMaxAngle = 90.0f;
constexpr float kMaxArc = 360.0f;
constexpr float kMaxBounce = 2.0f;
constexpr float kMinOctaveScale = 1.0f;
constexpr float kMaxOctaveScale = 4.0f;
// The largest float below 2^31: every integer setting converts from it without overflow.
constexpr float kMaxIntSetting = 2147483520.0f;
constexpr float kBoolThreshold = 0.001f;

enum class SlotKind : uint8_t
{
    Enabled,     // a module's flag: the bool rule
    Bool,        // a bool field: the bool rule
    BoolNonZero, // a bool field set by any value other than 0
    Float,       // clamped to [low, high]
    Int,         // truncated toward zero, then clamped to [low, high]
    CurveScalar, // both scalars of the curve then clamped to [low, high]
    CurveMinScalar,
    MinColor, // a channel of the gradient's constant colours
    MaxColor,
};

// Run after a write with the slot's owner (a range, a box thickness, a rate curve).
using AfterWrite = void (*)(void* owner);

} // namespace ParticleSystemModulePropertyBindingsCpp

struct ParticlePropertySlot
{
    ParticleSystemModulePropertyBindingsCpp::SlotKind kind = ParticleSystemModulePropertyBindingsCpp::SlotKind::Float;
    void* field = nullptr;
    int32_t channel = 0;
    float low = -ParticleSystemModulePropertyBindingsCpp::kUnbounded;
    float high = ParticleSystemModulePropertyBindingsCpp::kUnbounded;
    ParticleSystemModulePropertyBindingsCpp::AfterWrite after = nullptr;
    void* owner = nullptr;
};

// A module's settings in row order; the largest table has 54 rows.
struct ParticlePropertySlotList
{
    using SlotKind = ParticleSystemModulePropertyBindingsCpp::SlotKind;
    using AfterWrite = ParticleSystemModulePropertyBindingsCpp::AfterWrite;
    static constexpr float kUnbounded = ParticleSystemModulePropertyBindingsCpp::kUnbounded;
    static constexpr int32_t kCapacity = 64;

    ParticlePropertySlot slots[kCapacity];
    int32_t count = 0;

    ParticlePropertySlot& Add(SlotKind kind, void* field)
    {
        ParticlePropertySlot& slot = slots[count < kCapacity ? count++ : kCapacity - 1];
        slot = ParticlePropertySlot();
        slot.kind = kind;
        slot.field = field;
        return slot;
    }
    void Enabled(ParticleSystemModule& module) { Add(SlotKind::Enabled, &module); }
    void Bool(bool& field) { Add(SlotKind::Bool, &field); }
    void Float(float& field, float low = -kUnbounded, float high = kUnbounded, AfterWrite after = nullptr,
               void* owner = nullptr)
    {
        ParticlePropertySlot& slot = Add(SlotKind::Float, &field);
        slot.low = low;
        slot.high = high;
        slot.after = after;
        slot.owner = owner;
    }
    void Int(int32_t& field, float low, float high)
    {
        ParticlePropertySlot& slot = Add(SlotKind::Int, &field);
        slot.low = low;
        slot.high = high;
    }
    // ".scalar" then ".minScalar".
    void Curve(MinMaxCurve& curve, float low = -kUnbounded, float high = kUnbounded, AfterWrite after = nullptr)
    {
        for (SlotKind kind : {SlotKind::CurveScalar, SlotKind::CurveMinScalar})
        {
            ParticlePropertySlot& slot = Add(kind, &curve);
            slot.low = low;
            slot.high = high;
            slot.after = after;
            slot.owner = &curve;
        }
    }
    // "minColor" r g b a, then "maxColor" r g b a.
    void Gradient(MinMaxGradient& gradient)
    {
        for (SlotKind kind : {SlotKind::MinColor, SlotKind::MaxColor})
            for (int32_t channel = 0; channel < 4; ++channel)
                Add(kind, &gradient).channel = channel;
    }
    // ".x" and ".y", both components clamped after either is written.
    void Range(Vector2f& range, AfterWrite after)
    {
        Float(range.x, -kUnbounded, kUnbounded, after, &range);
        Float(range.y, -kUnbounded, kUnbounded, after, &range);
    }
    // ".value", ".spread", ".speed.scalar", ".speed.minScalar".
    void MultiMode(MultiModeParameter& parameter, float valueLow, float valueHigh)
    {
        Float(parameter.value, valueLow, valueHigh);
        Float(parameter.spread, 0.0f, 1.0f);
        Curve(parameter.speed);
    }
    void Vector(Vector3f& vector, float low = -kUnbounded, float high = kUnbounded, AfterWrite after = nullptr)
    {
        Float(vector.x, low, high, after, &vector);
        Float(vector.y, low, high, after, &vector);
        Float(vector.z, low, high, after, &vector);
    }
};

namespace ParticleSystemModulePropertyBindingsCpp
{
float& Channel(ColorRGBAf& color, int32_t channel)
{
    switch (channel)
    {
    case 0:
        return color.r;
    case 1:
        return color.g;
    case 2:
        return color.b;
    default:
        return color.a;
    }
}

bool BoolRule(float value)
{
    return value > kBoolThreshold || value < -kBoolThreshold;
}

void ClampRangeNonNegative(void* owner)
{
    Vector2f& range = *static_cast<Vector2f*>(owner);
    range.x = std::max(range.x, 0.0f);
    range.y = std::max(range.y, 0.0f);
}

void ClampBoxThickness(void* owner)
{
    Vector3f& box = *static_cast<Vector3f*>(owner);
    box = Vector3f(std::clamp(box.x, 0.0f, 1.0f), std::clamp(box.y, 0.0f, 1.0f), std::clamp(box.z, 0.0f, 1.0f));
}

void ClampRateCurve(void* owner)
{
    ClampEmissionRateCurve(*static_cast<MinMaxCurve*>(owner));
}

float ReadSlot(const ParticlePropertySlot& slot)
{
    switch (slot.kind)
    {
    case SlotKind::Enabled:
        return static_cast<const ParticleSystemModule*>(slot.field)->GetEnabled() ? 1.0f : 0.0f;
    case SlotKind::Bool:
    case SlotKind::BoolNonZero:
        return *static_cast<const bool*>(slot.field) ? 1.0f : 0.0f;
    case SlotKind::Float:
        return *static_cast<const float*>(slot.field);
    case SlotKind::Int:
        return static_cast<float>(*static_cast<const int32_t*>(slot.field));
    case SlotKind::CurveScalar:
        return static_cast<const MinMaxCurve*>(slot.field)->GetScalar();
    case SlotKind::CurveMinScalar:
        return static_cast<const MinMaxCurve*>(slot.field)->GetMinScalar();
    case SlotKind::MinColor:
    {
        ColorRGBAf color = static_cast<const MinMaxGradient*>(slot.field)->GetMinColor();
        return Channel(color, slot.channel);
    }
    case SlotKind::MaxColor:
    {
        ColorRGBAf color = static_cast<const MinMaxGradient*>(slot.field)->GetMaxColor();
        return Channel(color, slot.channel);
    }
    }
    return 0.0f;
}

// NaN passes through a float clamp as it does through the settings' own clamps.
float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

void WriteSlot(const ParticlePropertySlot& slot, float value)
{
    switch (slot.kind)
    {
    case SlotKind::Enabled:
        static_cast<ParticleSystemModule*>(slot.field)->SetEnabled(BoolRule(value));
        break;
    case SlotKind::Bool:
        *static_cast<bool*>(slot.field) = BoolRule(value);
        break;
    case SlotKind::BoolNonZero:
        *static_cast<bool*>(slot.field) = value != 0.0f;
        break;
    case SlotKind::Float:
        *static_cast<float*>(slot.field) = Clamp(value, slot.low, slot.high);
        break;
    case SlotKind::Int:
        // A value that is no number has no integer: the setting keeps its value.
        if (!std::isnan(value))
            *static_cast<int32_t*>(slot.field) = static_cast<int32_t>(Clamp(std::trunc(value), slot.low, slot.high));
        break;
    case SlotKind::CurveScalar:
    case SlotKind::CurveMinScalar:
    {
        MinMaxCurve& curve = *static_cast<MinMaxCurve*>(slot.field);
        if (slot.kind == SlotKind::CurveScalar)
            curve.SetScalar(value);
        else
            curve.SetMinScalar(value);
        if (slot.low != -kUnbounded || slot.high != kUnbounded)
        {
            curve.SetScalar(Clamp(curve.GetScalar(), slot.low, slot.high));
            curve.SetMinScalar(Clamp(curve.GetMinScalar(), slot.low, slot.high));
        }
        break;
    }
    case SlotKind::MinColor:
    case SlotKind::MaxColor:
    {
        MinMaxGradient& gradient = *static_cast<MinMaxGradient*>(slot.field);
        const bool isMin = slot.kind == SlotKind::MinColor;
        ColorRGBAf color = isMin ? gradient.GetMinColor() : gradient.GetMaxColor();
        Channel(color, slot.channel) = value;
        if (isMin)
            gradient.SetMinColor(color);
        else
            gradient.SetMaxColor(color);
        break;
    }
    }
    if (slot.after != nullptr)
        slot.after(slot.owner);
}

// --- each module's settings in row order ---

void FillClampVelocity(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    ClampVelocityModule& module = modules.clampVelocityModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.z, &module.magnitude})
        slots.Curve(*curve, 0.0f);
    slots.Float(module.dampen, 0.0f, 1.0f);
    slots.Curve(module.drag, 0.0f, kMaxCurveMagnitude);
}

void FillCollision(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    CollisionModule& module = modules.collisionModule;
    slots.Enabled(module);
    slots.Curve(module.dampen, 0.0f, 1.0f);
    slots.Curve(module.bounce, 0.0f, kMaxBounce);
    slots.Curve(module.energyLossOnCollision, 0.0f, 1.0f);
    slots.Float(module.minKillSpeed, 0.0f);
    slots.Float(module.maxKillSpeed, 0.0f);
    slots.Bool(module.collidesWithDynamic);
    slots.Float(module.radiusScale, kMinPositiveSetting);
    slots.Float(module.colliderForce, 0.0f);
}

void FillColorBySpeed(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    ColorBySpeedModule& module = modules.colorBySpeedModule;
    slots.Enabled(module);
    slots.Gradient(module.gradient);
    slots.Range(module.range, &ClampRangeNonNegative);
}

void FillColor(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.colorModule);
    slots.Gradient(modules.colorModule.gradient);
}

void FillCustomData(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    CustomDataModule& module = modules.customDataModule;
    slots.Enabled(module);
    for (auto& stream : module.vector)
        for (MinMaxCurve& curve : stream)
            slots.Curve(curve);
    for (MinMaxGradient& gradient : module.color)
        slots.Gradient(gradient);
}

void FillExternalForces(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.externalForcesModule);
    slots.Curve(modules.externalForcesModule.multiplierCurve, 0.0f);
}

void FillEmission(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    EmissionModule& module = modules.emissionModule;
    ParticleSystemEmissionData& data = module.GetData();
    slots.Enabled(module);
    slots.Curve(data.rateOverTime, -kUnbounded, kUnbounded, &ClampRateCurve);
    slots.Curve(data.rateOverDistance, -kUnbounded, kUnbounded, &ClampRateCurve);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Curve(burst.countCurve, 0.0f);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Float(burst.time, 0.0f);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Int(burst.cycleCount, 0.0f, kMaxIntSetting);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Float(burst.repeatInterval, ParticleSystemEmissionBurst::kMinRepeatInterval);
    for (ParticleSystemEmissionBurst& burst : data.bursts)
        slots.Float(burst.probability, 0.0f, 1.0f);
    slots.Int(data.burstCount, 0.0f, static_cast<float>(ParticleSystemEmissionData::kMaxBursts));
}

void FillForce(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    ForceModule& module = modules.forceModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.z})
        slots.Curve(*curve);
    slots.Bool(module.randomizePerFrame);
}

void FillInheritVelocity(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.inheritVelocityModule);
    slots.Curve(modules.inheritVelocityModule.curve, -kMaxCurveMagnitude, kMaxCurveMagnitude);
}

// The initial module's rows after the three main settings.
void FillInitial(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    InitialModule& module = modules.initialModule;
    slots.Curve(module.startLifetime, kMinPositiveSetting);
    slots.Curve(module.startSpeed, -kMaxCurveMagnitude, kMaxCurveMagnitude);
    for (MinMaxCurve* curve : {&module.startSize, &module.startSizeY, &module.startSizeZ})
        slots.Curve(*curve, 0.0f, kMaxCurveMagnitude);
    for (MinMaxCurve* curve : {&module.startRotationX, &module.startRotationY, &module.startRotation})
        slots.Curve(*curve, -kMaxCurveAngle, kMaxCurveAngle);
    slots.Gradient(module.startColor);
    slots.Float(module.randomizeRotationDirection, 0.0f, 1.0f);
    slots.Curve(module.gravityModifier, -kMaxCurveMagnitude, kMaxCurveMagnitude);
}

void FillLights(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    LightsModule& module = modules.lightsModule;
    slots.Enabled(module);
    slots.Float(module.ratio, 0.0f, 1.0f);
    for (bool* flag : {&module.randomDistribution, &module.color, &module.range, &module.intensity})
        slots.Bool(*flag);
    slots.Curve(module.rangeCurve, 0.0f);
    slots.Curve(module.intensityCurve, 0.0f);
}

void FillNoise(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    NoiseModule& module = modules.noiseModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.strength, &module.strengthY, &module.strengthZ})
        slots.Curve(*curve, -kMaxCurveMagnitude, kMaxCurveMagnitude);
    slots.Float(module.frequency, kMinPositiveSetting, kMaxCurveMagnitude);
    slots.Add(ParticlePropertySlotList::SlotKind::BoolNonZero, &module.damping);
    slots.Float(module.octaveMultiplier, 0.0f, 1.0f);
    slots.Float(module.octaveScale, kMinOctaveScale, kMaxOctaveScale);
    for (MinMaxCurve* curve : {&module.scrollSpeed, &module.remap, &module.remapY, &module.remapZ})
        slots.Curve(*curve, -kMaxCurveMagnitude, kMaxCurveMagnitude);
    for (MinMaxCurve* curve : {&module.positionAmount, &module.rotationAmount, &module.sizeAmount})
        slots.Curve(*curve);
}

void FillRotationBySpeed(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    RotationBySpeedModule& module = modules.rotationBySpeedModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.curve})
        slots.Curve(*curve);
    slots.Range(module.range, &ClampRangeNonNegative);
}

void FillRotation(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    RotationModule& module = modules.rotationModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.curve})
        slots.Curve(*curve);
}

void FillShape(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    ShapeModule& module = modules.shapeModule;
    slots.Enabled(module);
    slots.MultiMode(module.radius, kMinPositiveSetting, kUnbounded);
    slots.Float(module.radiusThickness, 0.0f, 1.0f);
    slots.Float(module.angle, 0.0f, kMaxAngle);
    slots.Float(module.length, 0.0f);
    slots.Vector(module.boxThickness, -kUnbounded, kUnbounded, &ClampBoxThickness);
    slots.MultiMode(module.arc, 0.0f, kMaxArc);
    slots.Int(module.m_MeshMaterialIndex, 0.0f, kMaxIntSetting);
    slots.Float(module.m_MeshNormalOffset);
    slots.MultiMode(module.m_MeshSpawn, -kUnbounded, kUnbounded);
    slots.Bool(module.alignToDirection);
    slots.Float(module.randomDirectionAmount, 0.0f, 1.0f);
    slots.Float(module.sphericalDirectionAmount, 0.0f, 1.0f);
    slots.Float(module.randomPositionAmount, 0.0f);
    slots.Bool(module.m_UseMeshMaterialIndex);
    slots.Bool(module.m_UseMeshColors);
    slots.Vector(module.m_Position);
    slots.Vector(module.m_Rotation);
    slots.Vector(module.m_Scale);
    slots.Float(module.m_TextureClipThreshold, 0.0f, 1.0f);
}

void FillSizeBySpeed(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    SizeBySpeedModule& module = modules.sizeBySpeedModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.curve, &module.y, &module.z})
        slots.Curve(*curve);
    slots.Range(module.range, &ClampRangeNonNegative);
}

void FillSize(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    SizeModule& module = modules.sizeModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.curve, &module.y, &module.z})
        slots.Curve(*curve);
}

void FillTrail(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    TrailModule& module = modules.trailModule;
    slots.Enabled(module);
    slots.Float(module.ratio, 0.0f, 1.0f);
    slots.Curve(module.lifetime, 0.0f, 1.0f);
    slots.Float(module.minVertexDistance, 0.0f);
    for (bool* flag : {&module.dieWithParticles, &module.sizeAffectsWidth, &module.sizeAffectsLifetime,
                       &module.inheritParticleColor})
        slots.Bool(*flag);
    slots.Gradient(module.colorOverLifetime);
    slots.Curve(module.widthOverTrail, 0.0f);
    slots.Gradient(module.colorOverTrail);
    slots.Float(module.shadowBias, 0.0f);
}

void FillTrigger(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    slots.Enabled(modules.triggerModule);
    slots.Float(modules.triggerModule.radiusScale, kMinPositiveSetting);
}

void FillUV(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    UVModule& module = modules.uVModule;
    slots.Enabled(module);
    slots.Curve(module.frameOverTime, 0.0f, kMaxFrame);
    slots.Curve(module.startFrame, 0.0f, kMaxFrame);
    slots.Float(module.fps, kMinPositiveSetting, kMaxCurveMagnitude);
    slots.Range(module.speedRange, &ClampRangeNonNegative);
}

void FillVelocity(ParticleSystemModules& modules, ParticlePropertySlotList& slots)
{
    VelocityModule& module = modules.velocityModule;
    slots.Enabled(module);
    for (MinMaxCurve* curve : {&module.x, &module.y, &module.z, &module.orbitalX, &module.orbitalY, &module.orbitalZ,
                               &module.orbitalOffsetX, &module.orbitalOffsetY, &module.orbitalOffsetZ, &module.radial,
                               &module.speedModifier})
        slots.Curve(*curve);
}
} // namespace ParticleSystemModulePropertyBindingsCpp

const char* GetParticlePropertyValueTypeName(ParticlePropertyValueType type)
{
    return type == ParticlePropertyValueType::Bool ? "bool" : "float";
}

ParticleModulePropertyTable::ParticleModulePropertyTable(const ParticlePropertyRow* rows, size_t rowCount,
                                                         ParticlePropertySlotFill fill, bool waitsForGeometryJobs,
                                                         int32_t firstModuleIndex)
    : m_Rows(rows), m_RowCount(rowCount), m_Fill(fill), m_WaitsForGeometryJobs(waitsForGeometryJobs),
      m_FirstModuleIndex(firstModuleIndex)
{
}

void ParticleModulePropertyTable::Register(dynamic_array<ParticlePropertyEntry>& table) const
{
    for (size_t i = 0; i < m_RowCount; ++i)
    {
        const ParticlePropertyRow& row = m_Rows[i];
        ParticlePropertyEntry entry;
        entry.hash = ComputeCRC32(row.name, std::strlen(row.name));
        entry.module = this;
        entry.valueType = GetParticlePropertyValueTypeName(row.valueType);
        entry.index = row.index;
        table.push_back(entry);
    }
}

float ParticleModulePropertyTable::GetValue(ParticleSystem& system, int32_t index) const
{
    if (index < m_FirstModuleIndex || static_cast<size_t>(index) >= m_RowCount)
        return 0.0f;
    ParticlePropertySlotList slots;
    m_Fill(system.GetModules(), slots);
    const int32_t position = index - m_FirstModuleIndex;
    return position < slots.count ? ParticleSystemModulePropertyBindingsCpp::ReadSlot(slots.slots[position]) : 0.0f;
}

void ParticleModulePropertyTable::SetValue(ParticleSystem& system, int32_t index, float value) const
{
    if (index < m_FirstModuleIndex || static_cast<size_t>(index) >= m_RowCount)
        return;
    system.SyncJobs(m_WaitsForGeometryJobs);
    ParticlePropertySlotList slots;
    m_Fill(system.GetModules(), slots);
    const int32_t position = index - m_FirstModuleIndex;
    if (position >= slots.count)
        return;
    ParticleSystemModulePropertyBindingsCpp::WriteSlot(slots.slots[position], value);
    system.MarkSettingsChanged();
}

size_t ParticleModulePropertyTable::CountSlots(ParticleSystem& system) const
{
    ParticlePropertySlotList slots;
    m_Fill(system.GetModules(), slots);
    return static_cast<size_t>(slots.count);
}

#define QUARN_PARTICLE_PROPERTY_TABLE(Name, waitsForGeometryJobs)                                                     \
    Name##ModulePropertyBindings::Name##ModulePropertyBindings()                                                       \
        : ParticleModulePropertyTable(ParticleSystemModulePropertyBindingsCpp::k##Name##Rows,                          \
                                      std::size(ParticleSystemModulePropertyBindingsCpp::k##Name##Rows),               \
                                      &ParticleSystemModulePropertyBindingsCpp::Fill##Name, waitsForGeometryJobs)      \
    {                                                                                                                  \
    }
QUARN_PARTICLE_PROPERTY_TABLE(ClampVelocity, false)
QUARN_PARTICLE_PROPERTY_TABLE(Collision, false)
QUARN_PARTICLE_PROPERTY_TABLE(ColorBySpeed, true)
QUARN_PARTICLE_PROPERTY_TABLE(Color, true)
QUARN_PARTICLE_PROPERTY_TABLE(CustomData, false)
QUARN_PARTICLE_PROPERTY_TABLE(ExternalForces, false)
QUARN_PARTICLE_PROPERTY_TABLE(Emission, false)
QUARN_PARTICLE_PROPERTY_TABLE(Force, false)
QUARN_PARTICLE_PROPERTY_TABLE(InheritVelocity, false)
QUARN_PARTICLE_PROPERTY_TABLE(Lights, false)
QUARN_PARTICLE_PROPERTY_TABLE(Noise, false)
QUARN_PARTICLE_PROPERTY_TABLE(RotationBySpeed, false)
QUARN_PARTICLE_PROPERTY_TABLE(Rotation, false)
QUARN_PARTICLE_PROPERTY_TABLE(Shape, false)
QUARN_PARTICLE_PROPERTY_TABLE(SizeBySpeed, false)
QUARN_PARTICLE_PROPERTY_TABLE(Size, false)
QUARN_PARTICLE_PROPERTY_TABLE(Trail, true)
QUARN_PARTICLE_PROPERTY_TABLE(Trigger, false)
QUARN_PARTICLE_PROPERTY_TABLE(UV, true)
QUARN_PARTICLE_PROPERTY_TABLE(Velocity, false)
#undef QUARN_PARTICLE_PROPERTY_TABLE

namespace ParticleSystemModulePropertyBindingsCpp
{
enum class MainSetting : int32_t
{
    Looping = 0,
    SimulationSpeed = 1,
    StartDelay = 2,
    Count = 3,
};
} // namespace ParticleSystemModulePropertyBindingsCpp

InitialModulePropertyBindings::InitialModulePropertyBindings()
    : ParticleModulePropertyTable(ParticleSystemModulePropertyBindingsCpp::kInitialRows,
                                  std::size(ParticleSystemModulePropertyBindingsCpp::kInitialRows),
                                  &ParticleSystemModulePropertyBindingsCpp::FillInitial, false,
                                  static_cast<int32_t>(ParticleSystemModulePropertyBindingsCpp::MainSetting::Count))
{
}

float InitialModulePropertyBindings::GetValue(ParticleSystem& system, int32_t index) const
{
    using ParticleSystemModulePropertyBindingsCpp::MainSetting;
    switch (static_cast<MainSetting>(index))
    {
    case MainSetting::Looping:
        return system.GetSettings().looping ? 1.0f : 0.0f;
    case MainSetting::SimulationSpeed:
        return system.GetSettings().simulationSpeed;
    case MainSetting::StartDelay:
        return system.GetSettings().startDelay.GetScalar();
    default:
        return ParticleModulePropertyTable::GetValue(system, index);
    }
}

void InitialModulePropertyBindings::SetValue(ParticleSystem& system, int32_t index, float value) const
{
    using namespace ParticleSystemModulePropertyBindingsCpp;
    if (index < 0 || index >= static_cast<int32_t>(MainSetting::Count))
    {
        ParticleModulePropertyTable::SetValue(system, index, value);
        return;
    }
    system.SyncJobs(false);
    switch (static_cast<MainSetting>(index))
    {
    case MainSetting::Looping:
        system.EditSettings().looping = BoolRule(value);
        break;
    case MainSetting::SimulationSpeed:
        system.SetSimulationSpeed(value);
        break;
    default:
        system.SetStartDelayMultiplier(value);
        break;
    }
    system.MarkSettingsChanged();
}
