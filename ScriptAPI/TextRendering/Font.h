#pragma once
// QuarnEngine.Font: the script face of the engine's font asset (its material, whether its glyphs are
// rendered on demand, its size, which characters it can render) and the rebuild notice: after a font's
// glyph texture was rebuilt the engine calls InvokeTextureRebuilt_Internal by name, which raises the
// process-wide textureRebuilt event with the font and then the font's own callback. Main thread; the
// event's subscription is safe from any thread.
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Font final : public Object
{
    SCRIPT_CLASS(Font, Object)

public:
    using FontTextureRebuildCallback = System::Action<>;
    // (font)
    using TextureRebuiltHandler = System::Action<ScriptRuntime::Ref<Font>>;

    // A new native font for this object, without names.
    void Ctor();

    ScriptRuntime::Ref<Material> get_material();
    bool get_dynamic();
    int32_t get_fontSize();
    // Whether the font can render the code point.
    bool HasCharacter(int32_t c);

    SCRIPT_STATIC_EVENT_ON(textureRebuilt, textureRebuilt, TextureRebuiltHandler)
    static inline ScriptRuntime::Ref<TextureRebuiltHandler> textureRebuilt;

    ScriptRuntime::Ref<FontTextureRebuildCallback> m_FontTextureRebuildCallback;

private:
    // Called by the engine by name with the font whose glyph texture was rebuilt.
    static void InvokeTextureRebuilt_Internal(ScriptRuntime::Ref<Font> font);
};
} // namespace QuarnEngine
