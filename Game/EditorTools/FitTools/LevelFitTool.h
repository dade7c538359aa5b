#pragma once
// The base of the level editor's fit tools: data assets, each with its settings and one operation the
// editor's interface calls, that fit scene objects to the current level's extent (LevelThumbnail's bounds
// below the level object loader's root). Each finds the loader as the loader's Instance, else the first in
// the loaded scenes (kept as Instance); without a root it logs kNoRoot and does nothing else. A level
// without an extent stops a tool silently where the extent is needed. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelFitTool : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(LevelFitTool, QuarnEngine::ScriptableObject)

public:
    // A level's width is compared with its height by this ratio.
    static constexpr float kWidthToHeight = 1.77f;
    SCRIPT_HIDDEN static constexpr const char* kNoRoot = "Level fit tools: there is no level root to fit to.";

    void Ctor() { QuarnEngine::ScriptableObject::Ctor(); }
    // The loader's root; null (kNoRoot logged) when it is missing or destroyed. A scene without a loader
    // raises NullReferenceException.
    static Ref<QuarnEngine::GameObject> FindRoot();
    // The larger of width / kWidthToHeight and height, halved, times the factor.
    static float FittedSize(float width, float height, float factor);
};
} // namespace Brenvik
