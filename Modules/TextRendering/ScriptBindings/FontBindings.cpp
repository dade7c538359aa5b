// The natives of the script class QuarnEngine.Font: a new font for a script-created font object, and its
// material, dynamic flag, size and characters. A null or destroyed receiver raises
// ArgumentNullException for "_quarn_self". Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingStringArgument.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Material.h"

namespace FontBindingsCpp
{
TextRendering::Font& FontOf(ScriptingObjectPtr self)
{
    TextRendering::Font* font =
        self == nullptr ? nullptr : ScriptingObjectWithIntPtrField<TextRendering::Font>(self).GetPtr();
    if (font == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *font;
}
} // namespace FontBindingsCpp

namespace FontBindings
{
using FontBindingsCpp::FontOf;

void Internal_CreateFont(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    TextRendering::Font* font = Object::Produce<TextRendering::Font>();
    font->Reset();
    ScriptingStringArgument text(name);
    if (!text.IsNull())
        font->SetName(text.ToCStringOrNull());
    font->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AttachScriptingWrapper(self, font);
}

ScriptingObjectPtr get_material(ScriptingObjectPtr self)
{
    Material* material = FontOf(self).GetMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

bool get_dynamic(ScriptingObjectPtr self)
{
    return FontOf(self).IsDynamic();
}

int32_t get_fontSize(ScriptingObjectPtr self)
{
    return FontOf(self).m_FontSize;
}

bool HasCharacter(ScriptingObjectPtr self, int32_t c)
{
    return FontOf(self).HasCharacter(c);
}
} // namespace FontBindings
