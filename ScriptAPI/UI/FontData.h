#pragma once
// A UI text's font settings as stored in scene data (FontData), with the size range repaired after every
// load, and the class-wide font tracking (FontUpdateTracker) that passes a dynamic font's glyph-texture
// rebuild on to every enabled text of that font. The tracker listens to the font module's rebuild event
// exactly while it tracks some font. Main thread.
#include "ScriptAPI/Core/FontStyle.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/TextGenerator.h"
#include "ScriptAPI/UI/Utility/ListBackedSet.h"

#include <unordered_map>

namespace QuarnEngine::UI
{
class Text;

class SCRIPT_ATTR(Serializable) FontData : public System::Object, public ISerializationCallbackReceiver
{
    SCRIPT_CLASS(FontData, System::Object)

public:
    static constexpr int32_t kMaxFontSize = 300;

    // Size 14, sizes 10 to 40 for best fit, upper left, rich text, wrap and truncate, line spacing 1.
    static ScriptRuntime::Ref<FontData> get_defaultFontData();

    ScriptRuntime::Ref<Font> get_font() { return m_Font; }
    void set_font(ScriptRuntime::Ref<Font> value) { m_Font = value; }
    int32_t get_fontSize() { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_bestFit() { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    TextAnchor get_alignment() { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    bool get_alignByGeometry() { return m_AlignByGeometry; }
    void set_alignByGeometry(bool value) { m_AlignByGeometry = value; }
    bool get_richText() { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    HorizontalWrapMode get_horizontalOverflow() { return m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }
    VerticalWrapMode get_verticalOverflow() { return m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }
    float get_lineSpacing() { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() override {}
    // Size into 0 .. 300, then the minimum into 0 .. size and the maximum into size .. 300.
    void OnAfterDeserialize() override;

    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(FormerlySerializedAs("font")) ScriptRuntime::Ref<Font> m_Font;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(FormerlySerializedAs("fontSize")) int32_t m_FontSize = 0;
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("fontStyle")) FontStyle m_FontStyle = FontStyle::Normal;
    SCRIPT_ATTR(SerializeField) bool m_BestFit = false;
    SCRIPT_ATTR(SerializeField) int32_t m_MinSize = 0;
    SCRIPT_ATTR(SerializeField) int32_t m_MaxSize = 0;
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("alignment")) TextAnchor m_Alignment = TextAnchor::UpperLeft;
    SCRIPT_ATTR(SerializeField) bool m_AlignByGeometry = false;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(FormerlySerializedAs("richText")) bool m_RichText = false;
    SCRIPT_ATTR(SerializeField) HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode::Wrap;
    SCRIPT_ATTR(SerializeField) VerticalWrapMode m_VerticalOverflow = VerticalWrapMode::Truncate;
    SCRIPT_ATTR(SerializeField) float m_LineSpacing = 0.0f;
};

class FontUpdateTracker final : public System::Object
{
    SCRIPT_CLASS(FontUpdateTracker, System::Object)

public:
    // Nothing for a text without a living font; a text is at most once under its font.
    static void TrackText(ScriptRuntime::Ref<UI::Text> t);
    // Must be given the font the text was tracked with: the text's current one.
    static void UntrackText(ScriptRuntime::Ref<UI::Text> t);
    // Tells every text of the font; a text that joins or leaves the font's set meanwhile ends the walk
    // with InvalidOperationException.
    static void RebuildForFont(ScriptRuntime::Ref<Font> f);

    SCRIPT_HIDDEN static int32_t TrackedFontCount() { return static_cast<int32_t>(Tracked().size()); }
    SCRIPT_HIDDEN static int32_t TextCountFor(const ScriptRuntime::Ref<Font>& f);
    SCRIPT_HIDDEN static bool IsSubscribed() { return !s_Handler.IsNull(); }

private:
    struct TextSet
    {
        ListBackedSet<ScriptRuntime::Ref<UI::Text>> texts;
        uint32_t version = 0;
    };
    using FontMap =
        std::unordered_map<ScriptRuntime::Ref<Font>, TextSet, ListBackedSetDetail::Hash<ScriptRuntime::Ref<Font>>,
                           ListBackedSetDetail::Equal<ScriptRuntime::Ref<Font>>>;
    SCRIPT_HIDDEN static FontMap& Tracked();

    static inline ScriptRuntime::Ref<Font::TextureRebuiltHandler> s_Handler;
};
} // namespace QuarnEngine::UI
