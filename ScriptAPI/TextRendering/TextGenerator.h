#pragma once
// QuarnEngine.TextGenerator: lays a string out with TextGenerationSettings through the engine's text
// generator (nativeHandle, 0 once disposed) and keeps the last result: the generation runs again only
// when the string or the settings change (or after Invalidate), and the vertex, character and line
// lists are refilled from the native result the first time each is read after a generation. Also
// the settings value type and the overflow enumerations (FontStyle and TextAnchor are the core
// module's). Main thread, except the finaliser.
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/FontStyle.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "ScriptAPI/TextRendering/UIVertex.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
enum class HorizontalWrapMode : int32_t
{
    Wrap = 0,
    Overflow = 1,
};

enum class VerticalWrapMode : int32_t
{
    Truncate = 0,
    Overflow = 1,
};

struct TextGenerationSettings
{
    SCRIPT_STRUCT(TextGenerationSettings)
    ScriptRuntime::Ref<Font> font;
    Color color;
    int32_t fontSize;
    float lineSpacing;
    bool richText;
    float scaleFactor;
    FontStyle fontStyle;
    TextAnchor textAnchor;
    bool alignByGeometry;
    bool resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    bool updateBounds;
    VerticalWrapMode verticalOverflow;
    HorizontalWrapMode horizontalOverflow;
    Vector2 generationExtents;
    Vector2 pivot;
    bool generateOutOfBounds;

    // Every field but generateOutOfBounds; floats within Mathf.Approximately, the font by engine
    // object equality.
    bool Equals(const TextGenerationSettings& other) const;
};

// The runtime marshals the value field by field in the declared order with natural alignment, as
// the script side declares it; a reordered or resized field would shift every field after it.
static_assert(offsetof(TextGenerationSettings, color) == 8 && offsetof(TextGenerationSettings, fontSize) == 24 &&
              offsetof(TextGenerationSettings, lineSpacing) == 28 && offsetof(TextGenerationSettings, richText) == 32 &&
              offsetof(TextGenerationSettings, scaleFactor) == 36 && offsetof(TextGenerationSettings, fontStyle) == 40 &&
              offsetof(TextGenerationSettings, textAnchor) == 44 &&
              offsetof(TextGenerationSettings, alignByGeometry) == 48 &&
              offsetof(TextGenerationSettings, resizeTextForBestFit) == 49 &&
              offsetof(TextGenerationSettings, resizeTextMinSize) == 52 &&
              offsetof(TextGenerationSettings, resizeTextMaxSize) == 56 &&
              offsetof(TextGenerationSettings, updateBounds) == 60 &&
              offsetof(TextGenerationSettings, verticalOverflow) == 64 &&
              offsetof(TextGenerationSettings, horizontalOverflow) == 68 &&
              offsetof(TextGenerationSettings, generationExtents) == 72 && offsetof(TextGenerationSettings, pivot) == 80 &&
              offsetof(TextGenerationSettings, generateOutOfBounds) == 88 && sizeof(TextGenerationSettings) == 96,
              "TextGenerationSettings keeps its declared field order");

class TextGenerator final : public System::Object
{
    SCRIPT_CLASS(TextGenerator, System::Object)

public:
    ~TextGenerator() override;

    // Capacity 50.
    void Ctor();
    // The vertex list holds (capacity + 1) x 4 vertices, the character list capacity + 1 characters
    // and the line list 20 lines before growing.
    void Ctor(int32_t initialCapacity);
    // Destroys the native generator once.
    void Dispose();
    // The next population generates again.
    void Invalidate() { hasGenerated = false; }
    // Whether a population of the text with the settings would lay it out again (else it answers the
    // last result as it stands).
    SCRIPT_HIDDEN bool WouldGenerate(const ScriptRuntime::Ref<System::String>& str, const TextGenerationSettings& settings);
    // Counts the layouts made: equal counts read the same generated result.
    SCRIPT_HIDDEN uint32_t GetGeneration() const { return m_Generation; }

    // True when the generation reports no error.
    bool Populate(ScriptRuntime::Ref<System::String> str, TextGenerationSettings settings);
    // Logs an error for each of the size and style flags against the context; false on any error.
    bool PopulateWithErrors(ScriptRuntime::Ref<System::String> str, TextGenerationSettings settings,
                            ScriptRuntime::Ref<GameObject> context);
    // The width of the text's extents generated with both overflows on and the bounds measured.
    float GetPreferredWidth(ScriptRuntime::Ref<System::String> str, TextGenerationSettings settings);
    // The height of the text's extents generated with vertical overflow on and the bounds measured.
    float GetPreferredHeight(ScriptRuntime::Ref<System::String> str, TextGenerationSettings settings);

    ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> get_verts();
    // The generated vertices where they are read without a copy: the list's storage once get_verts
    // filled it (what a script changed there counts), else the native generator's own. Count set.
    SCRIPT_HIDDEN const UIVertex* VerticesView(int32_t& count);
    // The native generator's placed vertices while get_verts has not filled the list (null after:
    // the list is what a script may have changed). Count set when not null.
    SCRIPT_HIDDEN const PlacedTextVertex* PlacedVerticesView(int32_t& count);
    // The same vertices as they lie, for a mesh to copy (false after get_verts filled the list): the
    // quads' vertices, stride, count and the placement still to be made of them set, the rest untouched.
    SCRIPT_HIDDEN bool QuadsToPlaceView(ScriptBindingRecords::MeshQuadVertices& quads);
    ScriptRuntime::Ref<System::Collections::Generic::List<UICharInfo>> get_characters();
    ScriptRuntime::Ref<System::Collections::Generic::List<UILineInfo>> get_lines();
    Rect get_rectExtents();
    int32_t get_characterCount();
    int32_t get_characterCountVisible() { return get_characterCount() - 1; }
    int32_t get_lineCount();

    // The first field, where the natives read it.
    void* nativeHandle = nullptr;
    ScriptRuntime::Ref<System::String> lastString;
    TextGenerationSettings lastSettings{};
    bool hasGenerated = false;
    uint32_t lastError = 0;
    ScriptRuntime::Ref<System::Collections::Generic::List<UIVertex>> verts;
    ScriptRuntime::Ref<System::Collections::Generic::List<UICharInfo>> characters;
    ScriptRuntime::Ref<System::Collections::Generic::List<UILineInfo>> lines;
    bool vertsFilled = false;
    bool charactersFilled = false;
    bool linesFilled = false;
    SCRIPT_HIDDEN uint32_t m_Generation = 0;

private:
    // Generation with the cache: the error flags of the last generation.
    uint32_t PopulateWithError(ScriptRuntime::Ref<System::String> str, TextGenerationSettings settings);
    // Drops size, style and best fit (with warnings) unless the font is dynamic.
    TextGenerationSettings ValidatedSettings(const TextGenerationSettings& settings);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::HorizontalWrapMode)
SCRIPT_ENUM(QuarnEngine::VerticalWrapMode)
