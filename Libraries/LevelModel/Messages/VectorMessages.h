#pragma once
// The level model's vector messages (2, 3 and 4 floats) and their conversions to the engine's vectors.
// Plain records owned by the message that holds them; any thread.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace KolvaneProtocolBuffersModel
{
using ScriptRuntime::Ref;

class Vector2Message final : public System::Object
{
    SCRIPT_CLASS(Vector2Message, System::Object)

public:
    void Ctor();
    void Ctor(float x, float y);
    // (X, Y, 0).
    QuarnEngine::Vector3 ToVector3();
    static Ref<Vector2Message> FromVector(float x, float y);

    float X = 0.0f;
    float Y = 0.0f;
};

class Vector3Message final : public System::Object
{
    SCRIPT_CLASS(Vector3Message, System::Object)

public:
    void Ctor();
    void Ctor(float x, float y, float z);
    QuarnEngine::Vector3 ToVector3();
    static Ref<Vector3Message> FromVector(float x, float y, float z);

    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
};

// Holds a rotation (x, y, z, w) in object states.
class Vector4Message final : public System::Object
{
    SCRIPT_CLASS(Vector4Message, System::Object)

public:
    void Ctor();
    void Ctor(float x, float y, float z, float w);

    float X = 0.0f;
    float Y = 0.0f;
    float Z = 0.0f;
    float W = 0.0f;
};
} // namespace KolvaneProtocolBuffersModel
