#include "ScriptAPI/Core/SpriteAtlas.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine::Q2D
{
namespace SpriteAtlasCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Q2D_SpriteAtlas__CanBindTo>
    s_CanBindTo("QuarnEngine.Q2D.SpriteAtlas::CanBindTo(QuarnEngine.Sprite)");
constinit InternalCall<Types::QuarnEngine_Q2D_SpriteAtlasManager__Register>
    s_Register("QuarnEngine.Q2D.SpriteAtlasManager::Register(QuarnEngine.Q2D.SpriteAtlas)");
} // namespace SpriteAtlasCpp

bool SpriteAtlas::CanBindTo(ScriptRuntime::Ref<Sprite> sprite)
{
    return SpriteAtlasCpp::s_CanBindTo.Get()(this, sprite.Get());
}

bool SpriteAtlasManager::RequestAtlas(ScriptRuntime::Ref<System::String> tag)
{
    ScriptRuntime::Ref<RequestAtlasCallback> listeners = atlasRequested;
    if (listeners.IsNull())
        return false;
    if (s_RegisterCallback.IsNull())
        s_RegisterCallback = AtlasRegisteredCallback::Static<&SpriteAtlasManager::Register>();
    listeners->Invoke(tag, s_RegisterCallback);
    return true;
}

void SpriteAtlasManager::Register(ScriptRuntime::Ref<SpriteAtlas> spriteAtlas)
{
    SpriteAtlasCpp::s_Register.Get()(spriteAtlas.Get());
}

void SpriteAtlasManager::PostRegisteredAtlas(ScriptRuntime::Ref<SpriteAtlas> spriteAtlas)
{
    ScriptRuntime::Ref<AtlasRegisteredCallback> listeners = atlasRegistered;
    if (!listeners.IsNull())
        listeners->Invoke(spriteAtlas);
}
} // namespace QuarnEngine::Q2D
