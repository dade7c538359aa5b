#pragma once
// Operations on the engine's vectors and matrices that the game's 2D geometry uses everywhere: dropping
// coordinates, approximate comparison (Mathf.Approximately per component, in order x, y, z, w), rotation
// by degrees, projection, segment tests, snapping to a step (MathUtility's forms per component), range
// tests, the engine's vector text read back, and element-wise matrix sums and scaling. Angles are in
// degrees, converted with the single-precision factors 0.017453292 and 57.29578. Stateless; main thread
// (ParseVector3 logs).
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/MathValueTypes.h"

namespace Ostrevan
{
class VectorExtensions : public System::Object
{
    SCRIPT_CLASS(VectorExtensions, System::Object)

public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;
    using Vector4 = QuarnEngine::Vector4;
    using Quaternion = QuarnEngine::Quaternion;
    using Color = QuarnEngine::Color;
    using Matrix4x4 = QuarnEngine::Matrix4x4;
    using ComponentFunction = System::Func<float(float)>;

    SCRIPT_HIDDEN static constexpr float kDegreesToRadians = 0.017453292f;
    SCRIPT_HIDDEN static constexpr float kRadiansToDegrees = 57.29578f;

    static Vector2 XY(Vector3 v) { return Vector2{v.x, v.y}; }
    static Vector2 XZ(Vector3 v) { return Vector2{v.x, v.z}; }
    static Vector2 XY(Vector4 v) { return Vector2{v.x, v.y}; }
    static Vector3 XYZ(Vector4 v) { return Vector3{v.x, v.y, v.z}; }
    static Vector3 ToVector3(Vector2 v) { return Vector3{v.x, v.y, 0.0f}; }

    static bool Approximately(Vector2 a, Vector2 b);
    static bool Approximately(Vector3 a, Vector3 b);
    static bool Approximately(Vector4 a, Vector4 b);
    static bool Approximately(Quaternion a, Quaternion b);
    static bool Approximately(Color a, Color b);

    static Vector2 Rotate(Vector2 v, float degrees);
    // pivot + the rotation Quaternion.Euler(0, 0, degrees) of (point - pivot).
    static Vector2 RotateAround(Vector2 point, Vector2 pivot, float degrees);
    static float Angle(Vector2 v);
    static Vector2 FromAngle(float degrees);
    // onto * (Dot(v, onto) / onto's squared length): a zero onto gives not-a-number.
    static Vector2 Project(Vector2 v, Vector2 onto);
    static Vector3 Project(Vector3 v, Vector3 onto);
    static Vector3 RotateX(Vector3 v, float degrees);
    static Vector3 RotateY(Vector3 v, float degrees);
    static Vector3 RotateZ(Vector3 v, float degrees);
    static float MaxAbsComponent(Vector3 v);
    static float MaxComponent(Vector3 v);
    static Vector2 Clamp(Vector2 v, Vector2 min, Vector2 max);
    static Vector3 Clamp(Vector3 v, Vector3 min, Vector3 max);
    static bool InRange(Vector2 v, Vector2 min, Vector2 max);
    // A null function raises NullReferenceException.
    static Vector2 Map(Vector2 v, ScriptRuntime::Ref<ComponentFunction> function);
    static Vector3 Map(Vector3 v, ScriptRuntime::Ref<ComponentFunction> function);
    static Vector4 Map(Vector4 v, ScriptRuntime::Ref<ComponentFunction> function);
    static Vector2 RoundToStep(Vector2 v, float step);
    static Vector3 RoundToStep(Vector3 v, float step);
    static Vector4 RoundToStep(Vector4 v, float step);
    static Vector2 FloorToStep(Vector2 v, float step);
    static Vector3 FloorToStep(Vector3 v, float step);
    static Vector4 FloorToStep(Vector4 v, float step);
    static Vector2 CeilToStep(Vector2 v, float step);
    static Vector3 CeilToStep(Vector3 v, float step);
    static Vector4 CeilToStep(Vector4 v, float step);

    // Whether segments AB and CD meet; touching end points meet, parallel and collinear segments never do.
    static bool SegmentsIntersect(Vector2 a, Vector2 b, Vector2 c, Vector2 d);
    // The point of AB nearest to p: a below the segment's start, b beyond its end. A segment of zero
    // length gives a + (b - a) * not-a-number.
    static Vector2 ClosestPointOnSegment(Vector2 a, Vector2 b, Vector2 p);
    static float DistanceToSegment(Vector2 a, Vector2 b, Vector2 p);
    // "(x, y, z)" as the engine writes a vector: the first and last character dropped, the rest split at ","
    // and read in the invariant culture. Text that does not read (null too) logs one error and gives zero.
    static Vector3 ParseVector3(ScriptRuntime::Ref<System::String> text);

    static Matrix4x4 Add(Matrix4x4 a, Matrix4x4 b);
    static Matrix4x4 Multiply(Matrix4x4 m, float f);
};
} // namespace Ostrevan
