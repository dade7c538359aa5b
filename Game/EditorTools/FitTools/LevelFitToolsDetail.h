#pragma once
// What the level fit tools share: the level's extent as a rectangle, their log lines and the scene's
// objects of a type. Main thread.
#include "Game/LevelData/LevelThumbnail.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace LevelFitToolsDetail
{
struct LevelRectangle
{
    float minX = 0.0f;
    float maxX = 0.0f;
    float minY = 0.0f;
    float maxY = 0.0f;

    float Width() const { return maxX - minX; }
    float Height() const { return maxY - minY; }
    float CentreX() const { return (minX + maxX) * 0.5f; }
    float CentreY() const { return (minY + maxY) * 0.5f; }
};

inline bool TryGetRectangle(const Ref<QuarnEngine::GameObject>& root, LevelRectangle& out)
{
    return LevelThumbnail::TryGetLevelBounds(root, ScriptRuntime::Out(out.minX), ScriptRuntime::Out(out.maxX),
                                             ScriptRuntime::Out(out.minY), ScriptRuntime::Out(out.maxY));
}

inline void Log(const char* text, bool asError, Ref<QuarnEngine::Object> context = {})
{
    Ref<System::Object> message(System::String::FromUtf8(text));
    if (asError)
        QuarnEngine::Debug::LogError(message);
    else if (context)
        QuarnEngine::Debug::LogWarning(message, context);
    else
        QuarnEngine::Debug::LogWarning(message);
}

template <class T> Ref<System::Array<QuarnEngine::Object>> FindAll()
{
    return QuarnEngine::Object::FindObjectsOfType(ScriptRuntime::TypeOf<T>());
}
} // namespace LevelFitToolsDetail
} // namespace Brenvik
