#pragma once
// QuarnEngine.RectTransform: the script wrapper of the native rectangle transform (a transform laid
// out inside its parent's rectangle). Its own members come with the UI script API; for now it only
// tells Transform's parent property that it wraps a UI element. Main thread.
#include "ScriptAPI/Transform.h"

namespace QuarnEngine
{
class RectTransform : public Transform
{
    SCRIPT_CLASS(RectTransform, Transform)
};
} // namespace QuarnEngine
