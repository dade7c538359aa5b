// The natives of the script class QuarnEngine.TextGenerator: the native generator's creation and
// destruction, the populate call with the settings as separate arguments, the counts, the rectangle
// and the copies of the three results into script lists, or the vertices where they lie (placed, or
// with the placement a mesh makes as it copies them). A receiver without its native raises
// ArgumentNullException for "_quarn_self"; a null list raises ArgumentException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/TextRendering/Generated/TextRenderingScriptingClasses.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingList.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"


namespace TextGeneratorBindingsCpp
{
using TextRendering::TextGenerator;

// One unit wide, so a lone surrogate can be replaced in place: the text keeps its length, and
// later characters keep their positions.
constexpr uint16_t kUnpairedSurrogateReplacement = 0xFFFD;

// Reads the native pointer held in the script object's field. A null pointer raises before the
// dereference, so callers use the reference without a test of their own.
TextGenerator& GeneratorOf(ScriptingObjectPtr self)
{
    TextGenerator* generator = ScriptingObjectWithIntPtrField<TextGenerator>(self).GetPtr();
    if (generator == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("_quarn_self"));
    return *generator;
}

// Copies the whole native array into the script list in one call. The copy steps by sizeof(T), so
// the element class passed in must describe a script struct with the same layout as T.
template <class T>
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const dynamic_array<T>& values,
              const char* nullMessage)
{
    if (list == nullptr)
        ScriptingRaiseArgumentException("%s", nullMessage);
    // The class is null when Classes() had nothing to offer, and without it the list's elements
    // cannot be typed.
    if (elementClass == nullptr)
        ScriptingRaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    if (!ScriptingListFillValues(list, elementClass, static_cast<int32_t>(sizeof(T)), values.data(),
                                 static_cast<int32_t>(values.size())))
        ScriptingRaiseArgumentException("The result list is not a generic list.");
}

// Falls back to an empty record when the module's script classes are absent, so a caller can read
// a member without a null test; FillList turns the null class into an exception.
const TextRenderingScriptingClasses& Classes()
{
    static const TextRenderingScriptingClasses s_None{};
    const TextRenderingScriptingClasses* classes = GetTextRenderingScriptingClasses();
    return classes != nullptr ? *classes : s_None;
}
} // namespace TextGeneratorBindingsCpp

namespace TextGeneratorBindings
{
using namespace TextGeneratorBindingsCpp;

// The caller owns the returned pointer and must hand it back to Internal_Destroy, which frees it
// under the same memory label.
void* Internal_Create()
{
    return QUARN_NEW(TextGenerator, kMemFont);
}

// Null is accepted and does nothing, so a wrapper that never got its native can be released too.
void Internal_Destroy(void* ptr)
{
    if (ptr != nullptr)
        QUARN_DELETE(static_cast<TextGenerator*>(ptr), kMemFont);
}

// Gathers the settings into one parameter record, prepares the text units and runs the generator.
// The result is the generator's own; its error flags go to the caller through the last argument.
bool Populate_Internal_Injected(ScriptingObjectPtr self, ScriptingStringPtr str, ScriptingObjectPtr font,
                                const ColorRGBAf* color, int32_t fontSize, float scaleFactor, float lineSpacing,
                                int32_t style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow,
                                bool generateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX,
                                float pivotY, bool generateOutOfBounds, bool alignByGeometry, uint32_t* error)
{
    TextGenerator& generator = GeneratorOf(self);
    TextRendering::TextGenerationParameters p;
    // A null font argument and a font object whose native is gone both reach the generator as a
    // null font; neither raises here.
    p.font = font != nullptr ? ScriptingObjectWithIntPtrField<TextRendering::Font>(font).GetPtr() : nullptr;
    p.color = *color;
    p.fontSize = fontSize;
    p.scaleFactor = scaleFactor;
    p.lineSpacing = lineSpacing;
    p.fontStyle = style;
    p.richText = richText;
    p.bestFit = resizeTextForBestFit;
    p.minSize = resizeTextMinSize;
    p.maxSize = resizeTextMaxSize;
    p.verticalOverflow = verticalOverFlow;
    p.horizontalOverflow = horizontalOverflow;
    p.boundsFromText = generateBounds;
    p.anchor = anchor;
    p.extents = Vector2f(extentsX, extentsY);
    p.pivot = Vector2f(pivotX, pivotY);
    p.keepOverflowingLines = generateOutOfBounds;
    p.alignByGeometry = alignByGeometry;
    // The script string's units go to the layout as they are, but for an unpaired surrogate, which
    // becomes U+FFFD as it would through UTF-8: a text with no surrogate at all (one vectorised test)
    // is read where the string keeps it, which outlives the populate.
    const int32_t length = str != nullptr ? ScriptingStringGetLength(str) : 0;
    // A null or empty string leaves this null with length 0, so the generator must not read the
    // text when the length is 0.
    const char16_t* chars = length > 0 ? ScriptingStringGetChars(str) : nullptr;
    bool surrogates = false;
    // The mask keeps the top five bits, so D800 to DFFF all give D800, while E000 gives E000. No
    // early exit: the loop does the same work for each unit.
    for (int32_t i = 0; i < length; ++i)
        surrogates |= (chars[i] & 0xF800) == 0xD800;
    // Declared outside the branch because the text pointer may point into it until Populate has
    // returned.
    dynamic_array<uint16_t> units(kMemTempAlloc);
    const uint16_t* text = reinterpret_cast<const uint16_t*>(chars);
    if (surrogates)
    {
        // Leaving the units unset is fine here, as the loop below writes each one, singly or as
        // half of a pair.
        units.resize_uninitialized(static_cast<size_t>(length));
        for (int32_t i = 0; i < length; ++i)
        {
            const uint16_t unit = chars[i];
            const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
            // A high half counts only with a low half right after it, and the length test comes
            // first so the last unit never looks past the end. D83D DE00 is copied as it is; D83D
            // 0041 becomes FFFD 0041.
            if (high && i + 1 < length && chars[i + 1] >= 0xDC00 && chars[i + 1] < 0xE000)
            {
                units[static_cast<size_t>(i)] = unit;
                units[static_cast<size_t>(i) + 1] = chars[i + 1];
                // Steps over the low half just copied; otherwise the next turn would take it for
                // an unpaired one and replace it.
                ++i;
                continue;
            }
            units[static_cast<size_t>(i)] = high || low ? kUnpairedSurrogateReplacement : unit;
        }
        text = units.data();
    }
    uint32_t errors = 0;
    const bool populated = generator.Populate(text, length, p, errors);
    *error = errors;
    return populated;
}

void get_rectExtents_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    *ret = GeneratorOf(self).GetRectExtents();
}

int32_t get_characterCount(ScriptingObjectPtr self)
{
    return GeneratorOf(self).GetCharacterCount();
}

int32_t get_lineCount(ScriptingObjectPtr self)
{
    return GeneratorOf(self).GetLineCount();
}

void GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
{
    const TextGenerator& generator = GeneratorOf(self);
    FillList(vertices, Classes().uiVertex, generator.GetVertices(), "The vertices list cannot be null");
}

// Lends the generator's own list instead of copying it. The pointer holds only while the generator
// lives and its vertices are not rebuilt, and the caller steps by the element size written here.
const void* GetVerticesViewInternal(ScriptingObjectPtr self, int32_t* count, int32_t* elementSize)
{
    const TextRendering::TextLayoutVertexList& vertices = GeneratorOf(self).GetPlacedVertices();
    *count = static_cast<int32_t>(vertices.size());
    *elementSize = static_cast<int32_t>(sizeof(TextRendering::TextLayoutVertex));
    return vertices.data();
}

// Lends the vertices with the move still to be made, so that the mesh can apply it in the same
// pass as its copy.
void GetVerticesToPlaceInternal(ScriptingObjectPtr self, ScriptBindingRecords::MeshQuadVertices* quads)
{
    const TextRendering::TextLayoutVertexList* vertices = nullptr;
    TextRendering::TextLayoutPlacement placement;
    // The list pointer is dereferenced below whatever the result, so the call has to set it even
    // when no placement is pending.
    const bool pending = GeneratorOf(self).GetVerticesToPlace(vertices, placement);
    quads->vertices = reinterpret_cast<const uint8_t*>(vertices->data());
    quads->stride = static_cast<int32_t>(sizeof(TextRendering::TextLayoutVertex));
    quads->vertexCount = static_cast<int32_t>(vertices->size());
    // The mirror flag is looked at only when a placement is pending; otherwise the vertices are
    // already in place and must not be moved a second time.
    quads->placement = !pending ? ScriptBindingRecords::kQuadsAsGiven
                       : placement.mirrorY ? ScriptBindingRecords::kQuadsMovedAndMirrored
                                           : ScriptBindingRecords::kQuadsMoved;
    quads->placementOffset[0] = placement.offsetX;
    quads->placementOffset[1] = placement.offsetY;
}

void GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters)
{
    // The receiver is resolved before the list is looked at, so a missing native is reported ahead
    // of a null list.
    const TextGenerator& generator = GeneratorOf(self);
    FillList(characters, Classes().uiCharInfo, generator.GetCharacters(), "The characters list cannot be null");
}

void GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines)
{
    const TextGenerator& generator = GeneratorOf(self);
    FillList(lines, Classes().uiLineInfo, generator.GetLines(), "The lines list cannot be null");
}
} // namespace TextGeneratorBindings
