#pragma once
// QuarnEngine.SpriteRenderer: the renderer that draws a sprite; its sprite (null when it has none or the
// sprite is gone). A destroyed renderer raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Renderer.h"

namespace QuarnEngine
{
class Sprite;

class SpriteRenderer : public Renderer
{
    SCRIPT_CLASS(SpriteRenderer, Renderer)

public:
    ScriptRuntime::Ref<Sprite> get_sprite();
};
} // namespace QuarnEngine
