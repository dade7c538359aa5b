/*
 * Fills a content's text, image and tooltip, and hands out two shared objects created on first
 * use: one overwritten by each TempText call, one kept for comparison by reference.
 */
#include "ScriptAPI/IMGUI/GUIContent.h"

#include <utility>

namespace QuarnEngine
{
using ScriptRuntime::Ref;

void GUIContent::Ctor()
{
    System::Object::Ctor();
    m_Text = System::String::FromUtf8("");
    m_Tooltip = System::String::FromUtf8("");
}

void GUIContent::Ctor(Ref<System::String> text)
{
    Ctor(text, Ref<Texture>(), System::String::FromUtf8(""));
}

void GUIContent::Ctor(Ref<System::String> text, Ref<Texture> image, Ref<System::String> tooltip)
{
    System::Object::Ctor();
    m_Text = text;
    m_Image = image;
    m_Tooltip = tooltip;
}

void GUIContent::Ctor(Ref<GUIContent> source)
{
    System::Object::Ctor();
    // A null source leaves the three fields unset rather than holding empty strings.
    if (source.IsNull())
        return;
    m_Text = source->m_Text;
    m_Image = source->m_Image;
    m_Tooltip = source->m_Tooltip;
}

Ref<GUIContent> GUIContent::TempText(Ref<System::String> text)
{
    if (s_Text.IsNull())
    {
        s_Text = ScriptRuntime::New<GUIContent>();
    }
    s_Text->m_Text = std::move(text);
    s_Text->m_Tooltip = System::String::Empty();
    return s_Text;
}

void GUIContent::ClearShared()
{
    if (s_Text.IsNull())
        return;
    // The object itself stays for the next TempText call; only its hold on the caller's string
    // ends.
    s_Text->m_Text = Ref<System::String>();
    s_Text->m_Tooltip = System::String::FromUtf8("");
}

Ref<GUIContent> GUIContent::get_none()
{
    return ScriptRuntime::New<GUIContent>(System::String::FromUtf8(""));
}

Ref<GUIContent> GUIContent::get_emptyContent()
{
    // get_none makes a new object per call, so its first result is kept here for reference
    // comparisons to work.
    if (s_Empty.IsNull())
        s_Empty = get_none();
    return s_Empty;
}
} // namespace QuarnEngine
