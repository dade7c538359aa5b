/*
 * Forwards the script font's constructor and queries to engine functions bound by signature text,
 * passing the object itself, so a font whose native is gone is answered by the binding and not
 * here. The rebuild notice runs the other way: it raises the shared event first, then the callback
 * of the font concerned.
 */
#include "ScriptAPI/TextRendering/Font.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace FontCpp
{
using ScriptRuntime::InternalCall;
namespace Types = ScriptBindingTypes;

constinit InternalCall<Types::QuarnEngine_Font__Internal_CreateFont> s_CreateFont(
    "QuarnEngine.Font::Internal_CreateFont(QuarnEngine.Font,System.String)");
constinit InternalCall<Types::QuarnEngine_Font__get_material> s_GetMaterial("QuarnEngine.Font::get_material()");
constinit InternalCall<Types::QuarnEngine_Font__get_dynamic> s_GetDynamic("QuarnEngine.Font::get_dynamic()");
constinit InternalCall<Types::QuarnEngine_Font__get_fontSize> s_GetFontSize("QuarnEngine.Font::get_fontSize()");
constinit InternalCall<Types::QuarnEngine_Font__HasCharacter> s_HasCharacter(
    "QuarnEngine.Font::HasCharacter(System.Int32)");
} // namespace FontCpp

void Font::Ctor()
{
    Object::Ctor();
    FontCpp::s_CreateFont.Get()(this, nullptr);
}

ScriptRuntime::Ref<Material> Font::get_material()
{
    return ScriptRuntime::Ref<Material>::FromObject(FontCpp::s_GetMaterial.Get()(this));
}

bool Font::get_dynamic()
{
    return FontCpp::s_GetDynamic.Get()(this);
}

int32_t Font::get_fontSize()
{
    return FontCpp::s_GetFontSize.Get()(this);
}

bool Font::HasCharacter(int32_t c)
{
    return FontCpp::s_HasCharacter.Get()(this, c);
}

void Font::InvokeTextureRebuilt_Internal(ScriptRuntime::Ref<Font> font)
{
    // Reading the event once into a local makes the null test and the call use the same handlers
    // even while other threads subscribe.
    if (ScriptRuntime::Ref<TextureRebuiltHandler> handlers = textureRebuilt.LoadAtomic())
        handlers->Invoke(font);
    // A null font has still reached the event; it skips just this step.
    if (font != nullptr && font->m_FontTextureRebuildCallback != nullptr)
        font->m_FontTextureRebuildCallback->Invoke();
}
} // namespace QuarnEngine
