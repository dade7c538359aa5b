/*
 * Creates and repairs font settings, and fans a font's texture rebuild out to its texts. One map
 * from font to text set drives the tracker: the first font entered subscribes the shared handler,
 * the last one erased removes it, and the handler passes the rebuilt font to RebuildForFont.
 */
#include "ScriptAPI/UI/FontData.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/UI/Text.h"

#include <vector>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

Ref<FontData> FontData::get_defaultFontData()
{
    Ref<FontData> data = ScriptRuntime::New<FontData>();
    data->m_FontSize = 14;
    data->m_LineSpacing = 1.0f;
    data->m_FontStyle = FontStyle::Normal;
    data->m_BestFit = false;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_Alignment = TextAnchor::UpperLeft;
    data->m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    data->m_VerticalOverflow = VerticalWrapMode::Truncate;
    data->m_RichText = true;
    data->m_AlignByGeometry = false;
    return data;
}

void FontData::OnAfterDeserialize()
{
    // The size is clamped first because it bounds the other two. Stored values of size 14, minimum
    // 20 and maximum 10 become 14, 14 and 14.
    m_FontSize = Mathf::Clamp(m_FontSize, 0, kMaxFontSize);
    m_MinSize = Mathf::Clamp(m_MinSize, 0, m_FontSize);
    m_MaxSize = Mathf::Clamp(m_MaxSize, m_FontSize, kMaxFontSize);
}

FontUpdateTracker::FontMap& FontUpdateTracker::Tracked()
{
    // Allocated once and not deleted, so the references it holds are not released during static
    // destruction.
    static FontMap* map = new FontMap();
    return *map;
}

int32_t FontUpdateTracker::TextCountFor(const Ref<Font>& f)
{
    // A lookup with find adds no entry; an empty one would upset the map.empty() tests that govern
    // the subscription.
    auto found = Tracked().find(f);
    return found == Tracked().end() ? 0 : found->second.texts.Count();
}

void FontUpdateTracker::TrackText(Ref<UI::Text> t)
{
    Ref<Font> font = t->get_font();
    if (!font)
        return;
    FontMap& map = Tracked();
    auto found = map.find(font);
    if (found != map.end())
    {
        // Only a real addition moves the version, so tracking a text twice does not end a running
        // walk.
        if (found->second.texts.AddIfAbsent(t))
            ++found->second.version;
        return;
    }
    if (map.empty())
    {
        // Must precede the insertion below, which makes the map non-empty. The delegate is kept
        // because removal needs the same one.
        s_Handler = Font::TextureRebuiltHandler::FromLambda([](Ref<Font> rebuilt) { RebuildForFont(rebuilt); });
        Font::add_textureRebuilt(s_Handler);
    }
    map[font].texts.AddIfAbsent(t);
}

void FontUpdateTracker::UntrackText(Ref<UI::Text> t)
{
    Ref<Font> font = t->get_font();
    if (!font)
        return;
    FontMap& map = Tracked();
    auto found = map.find(font);
    if (found == map.end())
        return;
    if (found->second.texts.Remove(t))
        ++found->second.version;
    if (found->second.texts.Count() != 0)
        return;
    map.erase(found);
    if (map.empty() && !s_Handler.IsNull())
    {
        Font::remove_textureRebuilt(s_Handler);
        s_Handler.Reset();
    }
}

void FontUpdateTracker::RebuildForFont(Ref<Font> f)
{
    FontMap& map = Tracked();
    auto found = map.find(f);
    if (found == map.end())
        return;
    const uint32_t version = found->second.version;
    // The walk runs over a copy, since FontTextureChanged may alter the set.
    std::vector<Ref<UI::Text>> texts;
    for (int32_t i = 0; i < found->second.texts.Count(); ++i)
        texts.push_back(found->second.texts[i]);
    for (const Ref<UI::Text>& text : texts)
    {
        text->FontTextureChanged();
        // Looked up afresh after each text, the last included, because an erased entry invalidates
        // the earlier iterator.
        auto now = map.find(f);
        if (now == map.end() || now->second.version != version)
            ScriptRuntime::ThrowInvalidOperation("Collection was modified; enumeration operation may not execute.");
    }
}
} // namespace QuarnEngine::UI
