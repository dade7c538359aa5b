#pragma once
// QuarnEngine.Q2D.SpriteAtlas and SpriteAtlasManager: the script end of late atlas binding. A sprite
// atlas answers whether it holds an entry for a sprite (CanBindTo; a destroyed atlas raises
// NullReferenceException). When a sprite needs the atlas of a tag, the engine calls RequestAtlas, which
// hands the tag and a callback to the listeners of atlasRequested; a listener loads the atlas and passes
// it to the callback, which registers it (Register). After each registration the engine calls
// PostRegisteredAtlas, which raises atlasRegistered. Main thread, except subscribing (any thread).
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Sprite.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

namespace QuarnEngine::Q2D
{
class SpriteAtlas : public Object
{
    SCRIPT_CLASS(SpriteAtlas, Object)

public:
    bool CanBindTo(ScriptRuntime::Ref<Sprite> sprite);
};

class SpriteAtlasManager final : public System::Object
{
    SCRIPT_CLASS(SpriteAtlasManager, System::Object)

public:
    using RequestAtlasCallback =
        System::Action<ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<SpriteAtlas>>>>;
    using AtlasRegisteredCallback = System::Action<ScriptRuntime::Ref<SpriteAtlas>>;

    SCRIPT_STATIC_EVENT_ON(atlasRequested, atlasRequested, RequestAtlasCallback)
    SCRIPT_STATIC_EVENT_ON(atlasRegistered, atlasRegistered, AtlasRegisteredCallback)

    static inline ScriptRuntime::Ref<RequestAtlasCallback> atlasRequested;
    static inline ScriptRuntime::Ref<AtlasRegisteredCallback> atlasRegistered;

private:
    // Called by the engine by name: false when nobody listens; otherwise the listeners get the tag and
    // the registering callback (the same object on every request), and the answer is true.
    static bool RequestAtlas(ScriptRuntime::Ref<System::String> tag);
    static void Register(ScriptRuntime::Ref<SpriteAtlas> spriteAtlas);
    // Called by the engine by name after an atlas was registered.
    static void PostRegisteredAtlas(ScriptRuntime::Ref<SpriteAtlas> spriteAtlas);

    static inline ScriptRuntime::Ref<AtlasRegisteredCallback> s_RegisterCallback;
};
} // namespace QuarnEngine::Q2D
