#pragma once
// The JSON shapes of the engine's value types as script fields hold them: each is an object whose
// members are read by name, absent members keeping their values. The class types (curve, gradient,
// rectangle offset) are read into a fresh native value by their field commands.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValueShapes.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Math/Rectf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/MonoSerialization/GUIStyleLayout.h"
#include "Runtime/MonoSerialization/StoredValueForms.h"

#define QUARN_JSON_SHAPE(T, Name)                                                                                      \
    template <> struct JSONReadTypeName<T>                                                                             \
    {                                                                                                                  \
        static const char* Get() { return Name; }                                                                      \
    };                                                                                                                 \
    void JSONReadValue(JSONRead& reader, T& value);
QUARN_JSON_SHAPE(Vector2f, "Vector2f")
QUARN_JSON_SHAPE(Vector3f, "Vector3f")
QUARN_JSON_SHAPE(Vector4f, "Vector4f")
QUARN_JSON_SHAPE(Quaternionf, "Quaternionf")
QUARN_JSON_SHAPE(Int2Storage, "int2_storage")
QUARN_JSON_SHAPE(Int3Storage, "int3_storage")
QUARN_JSON_SHAPE(ColorRGBAf, "ColorRGBA")
QUARN_JSON_SHAPE(StoredColor32, "ColorRGBA")
QUARN_JSON_SHAPE(StoredAABB, "AABB")
QUARN_JSON_SHAPE(StoredBoundsInt, "BoundsInt")
QUARN_JSON_SHAPE(Rectf, "Rectf")
QUARN_JSON_SHAPE(StoredRectInt, "RectInt")
QUARN_JSON_SHAPE(Matrix4x4f, "Matrix4x4f")
QUARN_JSON_SHAPE(StoredBitField, "BitField")
QUARN_JSON_SHAPE(StoredPropertyName, "string")
QUARN_JSON_SHAPE(StoredSphericalHarmonicsL2, "SphericalHarmonicsL2")
QUARN_JSON_SHAPE(Keyframe, "Keyframe")
QUARN_JSON_SHAPE(AnimationCurve, "AnimationCurve")
QUARN_JSON_SHAPE(Gradient, "Gradient")
QUARN_JSON_SHAPE(RectOffset, "RectOffset")
QUARN_JSON_SHAPE(JSONObjectReference, "PPtr<$>")
QUARN_JSON_SHAPE(GUIStyleStateData, "GUIStyleState")
QUARN_JSON_SHAPE(GUIStyleData, "GUIStyle")
#undef QUARN_JSON_SHAPE

// A style's texture or font: {"instanceID": n}.
template <const char* kTypeName> struct JSONReadTypeName<StyleObjectReference<kTypeName>>
{
    static const char* Get() { return kTypeName; }
};
template <const char* kTypeName> void JSONReadValue(JSONRead& reader, StyleObjectReference<kTypeName>& value)
{
    reader.Transfer(value.instanceID, "instanceID");
}

// A style's flag: true and false themselves, a text equal to "true" without case, a number not 0;
// anything else false.
struct JSONStyleFlag
{
    bool value = false;
};
template <> struct JSONReadTypeName<JSONStyleFlag>
{
    static const char* Get() { return "bool"; }
};
void JSONReadValue(JSONRead& reader, JSONStyleFlag& value);

template <> struct JSONReadNewElement<Quaternionf>
{
    static Quaternionf Make() { return Quaternionf(0, 0, 0, 0); }
};
template <> struct JSONReadNewElement<Matrix4x4f>
{
    static Matrix4x4f Make()
    {
        Matrix4x4f zero;
        for (float& element : zero.m_Data)
            element = 0.0f;
        return zero;
    }
};
