#pragma once
// QuarnEngine.Experimental.GlobalIllumination: what the realtime GI side receives of a light. A light is
// described by its type (one description record each) and ends up in the 88-byte LightDataGI record the
// engine reads straight from memory, so the records' layouts are fixed here and checked at compile time.
// Colours arrive as LinearLightColor: linear, normalised so the largest channel is 1, the scale in the
// intensity. Main thread (they read light components).
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Light.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine::Experimental::GlobalIllumination
{
// How a light is baked; every light extracted here is realtime. NotBaked marks a light of no type the
// extraction knows.
enum class LightMode : uint8_t
{
    Realtime = 0,
    Mixed = 1,
    Baked = 2,
    NotBaked = 3,
};

// How a light's intensity falls off with distance.
enum class FalloffType : uint8_t
{
    InverseSquared = 0,
    InverseSquaredNoRangeAttenuation = 1,
    Linear = 2,
    Legacy = 3,
    Undefined = 4,
};

// The GI side's light kinds (numbered apart from the light component's own types).
enum class LightType : uint8_t
{
    Directional = 0,
    Point = 1,
    Spot = 2,
    Rectangle = 3,
    Disc = 4,
};

struct LinearLightColor
{
    SCRIPT_STRUCT(LinearLightColor)
    float red;
    float green;
    float blue;
    float intensity;

    // The colour times the intensity in linear space (the intensity applied before or after linearising,
    // as the graphics settings' linear intensity says), normalised by its largest channel; black when
    // that channel is not above 0.
    static LinearLightColor Convert(Color color, float intensity);
    static LinearLightColor get_Black() { return LinearLightColor{0.0f, 0.0f, 0.0f, 0.0f}; }
};

struct DirectionalLightDesc
{
    SCRIPT_STRUCT(DirectionalLightDesc)
    int32_t lightInstanceID;
    bool castsShadows;
    LightMode bakeMode;
    Vector3 direction;
    LinearLightColor directColor;
    LinearLightColor indirectColor;
    float penumbraWidth; // radians
};

struct PointLightDesc
{
    SCRIPT_STRUCT(PointLightDesc)
    int32_t lightInstanceID;
    bool castsShadows;
    LightMode bakeMode;
    Vector3 position;
    LinearLightColor directColor;
    LinearLightColor indirectColor;
    float range;
    float sphereRadius;
    FalloffType falloffKind;
};

struct SpotLightDesc
{
    SCRIPT_STRUCT(SpotLightDesc)
    int32_t lightInstanceID;
    bool castsShadows;
    LightMode bakeMode;
    Vector3 position;
    Quaternion orientation;
    LinearLightColor directColor;
    LinearLightColor indirectColor;
    float range;
    float sphereRadius;
    float coneAngle;      // radians
    float innerConeAngle; // radians
    FalloffType falloffKind;
};

struct RectangleLightDesc
{
    SCRIPT_STRUCT(RectangleLightDesc)
    int32_t lightInstanceID;
    bool castsShadows;
    LightMode bakeMode;
    Vector3 position;
    Quaternion orientation;
    LinearLightColor directColor;
    LinearLightColor indirectColor;
    float range;
    float width;
    float height;
    FalloffType falloffKind;
};

struct DiscLightDesc
{
    SCRIPT_STRUCT(DiscLightDesc)
    int32_t lightInstanceID;
    bool castsShadows;
    LightMode bakeMode;
    Vector3 position;
    Quaternion orientation;
    LinearLightColor directColor;
    LinearLightColor indirectColor;
    float range;
    float radius;
    FalloffType falloffKind;
};

// The record the engine reads, one per light.
struct LightDataGI
{
    SCRIPT_STRUCT(LightDataGI)
    int32_t lightInstanceID;
    LinearLightColor directColor;
    LinearLightColor indirectColor;
    Quaternion orientation;
    Vector3 position;
    float range;
    float coneAngle;      // radians
    float innerConeAngle; // radians
    float shapeA;
    float shapeB;
    LightType lightType;
    LightMode bakeMode;
    bool castsShadows;
    FalloffType falloffKind;
};

class LightExtraction final : public System::Object
{
    SCRIPT_CLASS(LightExtraction, System::Object)

public:
    // Each raises NullReferenceException for a null light.
    static void Extract(ScriptRuntime::Ref<QuarnEngine::Light> light, DirectionalLightDesc& description);
    static void Extract(ScriptRuntime::Ref<QuarnEngine::Light> light, PointLightDesc& description);
    static void Extract(ScriptRuntime::Ref<QuarnEngine::Light> light, SpotLightDesc& description);
    static void Extract(ScriptRuntime::Ref<QuarnEngine::Light> light, RectangleLightDesc& description);
    static void Extract(ScriptRuntime::Ref<QuarnEngine::Light> light, DiscLightDesc& description);
    // The bounced colour: the light's colour at its intensity times its bounce intensity.
    static LinearLightColor ExtractIndirect(ScriptRuntime::Ref<QuarnEngine::Light> light);
    // The inner cone (radians) of a spot light: its half-angle's tangent is 46/64 of the outer one's.
    static float ExtractInnerCone(ScriptRuntime::Ref<QuarnEngine::Light> light);
};

static_assert(sizeof(LinearLightColor) == 16);
static_assert(sizeof(DirectionalLightDesc) == 56);
static_assert(sizeof(PointLightDesc) == 64);
static_assert(sizeof(SpotLightDesc) == 88);
static_assert(sizeof(RectangleLightDesc) == 84);
static_assert(sizeof(DiscLightDesc) == 80);
static_assert(sizeof(LightDataGI) == 88);
static_assert(offsetof(LightDataGI, directColor) == 4 && offsetof(LightDataGI, indirectColor) == 20 &&
              offsetof(LightDataGI, orientation) == 36 && offsetof(LightDataGI, position) == 52 &&
              offsetof(LightDataGI, range) == 64 && offsetof(LightDataGI, coneAngle) == 68 &&
              offsetof(LightDataGI, innerConeAngle) == 72 && offsetof(LightDataGI, shapeA) == 76 &&
              offsetof(LightDataGI, shapeB) == 80 && offsetof(LightDataGI, lightType) == 84 &&
              offsetof(LightDataGI, bakeMode) == 85 && offsetof(LightDataGI, castsShadows) == 86 &&
              offsetof(LightDataGI, falloffKind) == 87);
} // namespace QuarnEngine::Experimental::GlobalIllumination

SCRIPT_ENUM(QuarnEngine::Experimental::GlobalIllumination::LightMode)
SCRIPT_ENUM(QuarnEngine::Experimental::GlobalIllumination::FalloffType)
SCRIPT_ENUM(QuarnEngine::Experimental::GlobalIllumination::LightType)
