/*
 * Lays text out through the engine's native generator and caches the result. A population first
 * asks WouldGenerate; only a changed request reaches the native call, which clears the three
 * filled flags so that each list is copied from native memory when its getter is next read. The
 * preferred-size queries go through the same cache and replace what it holds. Extents and counts
 * are read straight from the native side, so they describe the latest generation. Construction
 * must create the native handle before any of this, and Dispose ends it.
 */
#include "ScriptAPI/TextRendering/TextGenerator.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Mathf.h"

#include <string>

namespace QuarnEngine
{
namespace TextGeneratorCpp
{
using ScriptRuntime::InternalCall;
using ScriptRuntime::Ref;
namespace Types = ScriptBindingTypes;

// Each string names a script method with its full parameter list, and the template type gives the
// matching native signature, so the two must change together. constinit makes the compiler reject
// any initialiser that would have to run at start-up.
constinit InternalCall<Types::QuarnEngine_TextGenerator__Internal_Create> s_Create(
    "QuarnEngine.TextGenerator::Internal_Create()");
constinit InternalCall<Types::QuarnEngine_TextGenerator__Internal_Destroy> s_Destroy(
    "QuarnEngine.TextGenerator::Internal_Destroy(System.IntPtr)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__Populate_Internal_Injected> s_Populate(
    "QuarnEngine.TextGenerator::Populate_Internal_Injected(System.String,QuarnEngine.Font,QuarnEngine.Color&,"
    "System.Int32,System.Single,System.Single,QuarnEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,"
    "System.Int32,System.Int32,System.Int32,System.Boolean,QuarnEngine.TextAnchor,System.Single,System.Single,"
    "System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__GetVerticesInternal> s_GetVertices(
    "QuarnEngine.TextGenerator::GetVerticesInternal(System.Object)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__GetVerticesViewInternal> s_GetVerticesView(
    "QuarnEngine.TextGenerator::GetVerticesViewInternal(System.Int32&,System.Int32&)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__GetVerticesToPlaceInternal> s_GetVerticesToPlace(
    "QuarnEngine.TextGenerator::GetVerticesToPlaceInternal(QuarnEngine.Mesh/QuadVertices&)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__GetCharactersInternal> s_GetCharacters(
    "QuarnEngine.TextGenerator::GetCharactersInternal(System.Object)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__GetLinesInternal> s_GetLines(
    "QuarnEngine.TextGenerator::GetLinesInternal(System.Object)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__get_rectExtents_Injected> s_GetRectExtents(
    "QuarnEngine.TextGenerator::get_rectExtents_Injected(QuarnEngine.Rect&)");
constinit InternalCall<Types::QuarnEngine_TextGenerator__get_characterCount> s_GetCharacterCount(
    "QuarnEngine.TextGenerator::get_characterCount()");
constinit InternalCall<Types::QuarnEngine_TextGenerator__get_lineCount> s_GetLineCount(
    "QuarnEngine.TextGenerator::get_lineCount()");

constexpr int32_t kDefaultCapacity = 50;
constexpr int32_t kLineCapacity = 20;
// The error values are bits and can be combined: 3 means both the size and the style were refused.
// They are therefore tested with a mask, not compared.
constexpr uint32_t kErrorSize = 1;
constexpr uint32_t kErrorStyle = 2;
constexpr uint32_t kErrorNoFont = 4;

bool Near(float a, float b)
{
    return Mathf::Approximately(a, b);
}

// Builds the one-element array that fills {0} in the messages. The font is dereferenced here, so
// ValidatedSettings checks it before calling.
Ref<ObjectArray> FontNameArgument(const Ref<Font>& font)
{
    Ref<ObjectArray> args = ObjectArray::New(1);
    (*args)[0] = font->get_name();
    return args;
}
} // namespace TextGeneratorCpp

using namespace TextGeneratorCpp;

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    // Floats pass with a small tolerance, so rounding noise does not force a new layout, while
    // integers, flags and enumerations must match exactly. The chain stops at the first
    // difference, which leaves the engine object comparison of the fonts for last.
    return Near(color.r, other.color.r) && Near(color.g, other.color.g) && Near(color.b, other.color.b) &&
           Near(color.a, other.color.a) && fontSize == other.fontSize && Near(scaleFactor, other.scaleFactor) &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           Near(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle && richText == other.richText &&
           textAnchor == other.textAnchor && alignByGeometry == other.alignByGeometry &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           Near(generationExtents.x, other.generationExtents.x) && Near(generationExtents.y, other.generationExtents.y) &&
           Near(pivot.x, other.pivot.x) && Near(pivot.y, other.pivot.y) && Object::op_Equality(font, other.font);
}

TextGenerator::~TextGenerator()
{
    // A destructor is noexcept by default, so a script exception leaving it would end the process;
    // it is logged instead.
    try
    {
        Dispose();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        ErrorString(("A text generator could not be released: " + exception.Get()->ToString()->ToUtf8()).c_str());
    }
}

void TextGenerator::Ctor()
{
    Ctor(kDefaultCapacity);
}

void TextGenerator::Ctor(int32_t initialCapacity)
{
    System::Object::Ctor();
    nativeHandle = s_Create();
    // Four vertices make one character's quad, with room for one extra character: a capacity of 50
    // reserves (50 + 1) x 4 = 204 vertices and 51 characters.
    verts = ScriptRuntime::New<System::Collections::Generic::List<UIVertex>>((initialCapacity + 1) * 4);
    characters = ScriptRuntime::New<System::Collections::Generic::List<UICharInfo>>(initialCapacity + 1);
    lines = ScriptRuntime::New<System::Collections::Generic::List<UILineInfo>>(kLineCapacity);
}

void TextGenerator::Dispose()
{
    // Clearing the handle after the destroy call makes a second Dispose do nothing, which matters
    // because the destructor calls it again after an explicit one.
    if (nativeHandle == nullptr)
        return;
    s_Destroy(nativeHandle);
    nativeHandle = nullptr;
}

TextGenerationSettings TextGenerator::ValidatedSettings(const TextGenerationSettings& settings)
{
    // A dynamic font supports every override, so its settings pass unchanged. A missing font falls
    // through and has its overrides dropped as well, but without warnings, as there is no font to
    // name.
    if (settings.font && settings.font->get_dynamic())
        return settings;
    TextGenerationSettings validated = settings;
    if (validated.fontSize != 0 || validated.fontStyle != FontStyle::Normal)
    {
        if (settings.font)
            Debug::LogWarningFormat(settings.font, SCRIPT_STR("Font size and style overrides are only supported for dynamic fonts. Font '{0}' is not dynamic."),
                                    FontNameArgument(settings.font));
        // Size 0 and Normal are the values that count as no override in the test above. A
        // non-dynamic font asked for size 14 is thus generated with size 0, after one warning.
        validated.fontSize = 0;
        validated.fontStyle = FontStyle::Normal;
    }
    if (validated.resizeTextForBestFit)
    {
        if (settings.font)
            Debug::LogWarningFormat(settings.font, SCRIPT_STR("BestFit is only supported for dynamic fonts. Font '{0}' is not dynamic."),
                                    FontNameArgument(settings.font));
        validated.resizeTextForBestFit = false;
    }
    return validated;
}

bool TextGenerator::WouldGenerate(const Ref<System::String>& str, const TextGenerationSettings& settings)
{
    // Before the first generation, or after Invalidate, hasGenerated is false and the remembered
    // string and settings are not consulted. Strings are compared by content, so an equal text in
    // another object still hits the cache.
    return !hasGenerated || !System::String::Equals(str.Get(), lastString.Get()) || !settings.Equals(lastSettings);
}

uint32_t TextGenerator::PopulateWithError(Ref<System::String> str, TextGenerationSettings settings)
{
    if (!WouldGenerate(str, settings))
        return lastError;
    lastString = str;
    hasGenerated = true;
    ++m_Generation;
    // The lists still hold the previous text; clearing the flags makes each getter refill its list
    // on the next read.
    vertsFilled = charactersFilled = linesFilled = false;
    // The settings are remembered as the caller gave them, before validation. If the validated
    // copy were kept, a non-dynamic font with size 14 would be stored as 0, never match the next
    // identical request, and be laid out and warned about every time.
    lastSettings = settings;
    const TextGenerationSettings g = ValidatedSettings(settings);
    // Without a font the native generator lays nothing out and reports error 4; it drops its counts
    // but keeps its earlier arrays, so the lists are emptied here rather than refilled from them.
    uint32_t error = 0;
    Color color = g.color;
    // Vertical overflow goes before horizontal, and both are plain integers here, so swapping them
    // would still compile.
    s_Populate(this, str.Get(), g.font.Get(), reinterpret_cast<const ColorRGBAf*>(&color), g.fontSize, g.scaleFactor,
               g.lineSpacing, static_cast<int32_t>(g.fontStyle), g.richText, g.resizeTextForBestFit,
               g.resizeTextMinSize, g.resizeTextMaxSize, static_cast<int32_t>(g.verticalOverflow),
               static_cast<int32_t>(g.horizontalOverflow), g.updateBounds, static_cast<int32_t>(g.textAnchor),
               g.generationExtents.x, g.generationExtents.y, g.pivot.x, g.pivot.y, g.generateOutOfBounds,
               g.alignByGeometry, &error);
    lastError = error;
    if ((lastError & kErrorNoFont) != 0)
    {
        verts->Clear();
        characters->Clear();
        lines->Clear();
        // Marking the emptied lists as filled stops the getters from copying the earlier native
        // arrays back in.
        vertsFilled = charactersFilled = linesFilled = true;
    }
    return lastError;
}

bool TextGenerator::Populate(Ref<System::String> str, TextGenerationSettings settings)
{
    return PopulateWithError(str, settings) == 0;
}

bool TextGenerator::PopulateWithErrors(Ref<System::String> str, TextGenerationSettings settings, Ref<GameObject> context)
{
    const uint32_t error = PopulateWithError(str, settings);
    if (error == 0)
        return true;
    // The two bits are checked separately, so error 3 logs twice, while error 4 alone logs nothing
    // and still returns false.
    if ((error & kErrorSize) != 0)
        Debug::LogErrorFormat(context, SCRIPT_STR("Font '{0}' is not dynamic, which is required to override its size"),
                              FontNameArgument(settings.font));
    if ((error & kErrorStyle) != 0)
        Debug::LogErrorFormat(context, SCRIPT_STR("Font '{0}' is not dynamic, which is required to override its style"),
                              FontNameArgument(settings.font));
    return false;
}

float TextGenerator::GetPreferredWidth(Ref<System::String> str, TextGenerationSettings settings)
{
    // The settings are a by-value copy, so the caller's stay as they were. The cache does take the
    // altered ones: a later Populate with different overflow or bounds settings generates again.
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    PopulateWithError(str, settings);
    return get_rectExtents().get_width();
}

float TextGenerator::GetPreferredHeight(Ref<System::String> str, TextGenerationSettings settings)
{
    // Horizontal overflow stays as the caller set it, because wrapping decides how many lines add
    // to the height.
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    PopulateWithError(str, settings);
    return get_rectExtents().get_height();
}

Ref<System::Collections::Generic::List<UIVertex>> TextGenerator::get_verts()
{
    // The same list object is refilled after each generation, so a reference kept from an earlier
    // call shows the new text once this runs again.
    if (!vertsFilled)
    {
        s_GetVertices(this, verts.Get());
        vertsFilled = true;
    }
    return verts;
}

const UIVertex* TextGenerator::VerticesView(int32_t& count)
{
    Ref<System::Collections::Generic::List<UIVertex>> list = get_verts();
    count = list->Count();
    // The pointer leads into the list's own storage and holds only until the list grows or is
    // replaced. An empty list gives null with a count of 0.
    return count > 0 ? list->ItemsArray().Get()->Data() : nullptr;
}

const PlacedTextVertex* TextGenerator::PlacedVerticesView(int32_t& count)
{
    // Both get_verts and VerticesView set this flag, so the placed vertices must be asked for
    // before either of them, until the next generation clears it.
    if (vertsFilled)
        return nullptr;
    int32_t native = 0;
    int32_t elementSize = 0;
    const void* placed = s_GetVerticesView(this, &native, &elementSize);
    // The native side reports its element size; if it differs from PlacedTextVertex, the cast
    // would misread every vertex, so null is returned and count is left alone.
    if (elementSize != static_cast<int32_t>(sizeof(PlacedTextVertex)))
        return nullptr;
    count = native;
    return static_cast<const PlacedTextVertex*>(placed);
}

bool TextGenerator::QuadsToPlaceView(ScriptBindingRecords::MeshQuadVertices& quads)
{
    if (vertsFilled)
        return false;
    s_GetVerticesToPlace(this, &quads);
    return true;
}

Ref<System::Collections::Generic::List<UICharInfo>> TextGenerator::get_characters()
{
    if (!charactersFilled)
    {
        s_GetCharacters(this, characters.Get());
        charactersFilled = true;
    }
    return characters;
}

Ref<System::Collections::Generic::List<UILineInfo>> TextGenerator::get_lines()
{
    if (!linesFilled)
    {
        s_GetLines(this, lines.Get());
        linesFilled = true;
    }
    return lines;
}

Rect TextGenerator::get_rectExtents()
{
    Rect rect{};
    // The native call writes through a Rectf pointer into a Rect, which relies on the two having
    // the same layout.
    s_GetRectExtents(this, reinterpret_cast<Rectf*>(&rect));
    return rect;
}

int32_t TextGenerator::get_characterCount()
{
    return s_GetCharacterCount(this);
}

int32_t TextGenerator::get_lineCount()
{
    return s_GetLineCount(this);
}
} // namespace QuarnEngine
