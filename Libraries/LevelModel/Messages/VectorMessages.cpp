#include "Libraries/LevelModel/Messages/VectorMessages.h"

namespace KolvaneProtocolBuffersModel
{
void Vector2Message::Ctor()
{
    Object::Ctor();
}

void Vector2Message::Ctor(float x, float y)
{
    Object::Ctor();
    X = x;
    Y = y;
}

QuarnEngine::Vector3 Vector2Message::ToVector3()
{
    return QuarnEngine::Vector3{X, Y, 0.0f};
}

Ref<Vector2Message> Vector2Message::FromVector(float x, float y)
{
    return ScriptRuntime::New<Vector2Message>(x, y);
}

void Vector3Message::Ctor()
{
    Object::Ctor();
}

void Vector3Message::Ctor(float x, float y, float z)
{
    Object::Ctor();
    X = x;
    Y = y;
    Z = z;
}

QuarnEngine::Vector3 Vector3Message::ToVector3()
{
    return QuarnEngine::Vector3{X, Y, Z};
}

Ref<Vector3Message> Vector3Message::FromVector(float x, float y, float z)
{
    return ScriptRuntime::New<Vector3Message>(x, y, z);
}

void Vector4Message::Ctor()
{
    Object::Ctor();
}

void Vector4Message::Ctor(float x, float y, float z, float w)
{
    Object::Ctor();
    X = x;
    Y = y;
    Z = z;
    W = w;
}
} // namespace KolvaneProtocolBuffersModel
