#pragma once
// TextApply writes an object's text form into a text component and makes it rebuild. Main thread.
#include "Game/Menus/Texts/TextDisplay.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"
#include "StandIns/ScriptRuntime/Nullable.h"

namespace Brenvik
{
class TextApply final : public System::Object
{
    SCRIPT_CLASS(TextApply, System::Object)

public:
    // A null text or source raises NullReferenceException.
    static void ToUiText(Ref<QuarnEngine::UI::Text> text, Ref<System::Object> source)
    {
        if (!text || !source)
            ScriptRuntime::ThrowNullReference();
        text->set_text(source->ToString());
        text->get_cachedTextGenerator()->Invalidate();
        text->SetVerticesDirty();
        text->SetLayoutDirty();
    }
    // The empty text first: the text mesh rebuilds even for an unchanged text.
    static void ToTextMesh(Ref<Veldtype::VLD_Text> text, Ref<System::Object> source)
    {
        if (!text || !source)
            ScriptRuntime::ThrowNullReference();
        text->SetText(System::String::Empty());
        text->SetText(source->ToString());
    }
};
} // namespace Brenvik
