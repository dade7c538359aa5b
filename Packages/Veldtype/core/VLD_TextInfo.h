#pragma once
// VLD_TextInfo: the records of a text's last layout: one per character, word, link, line and page, and
// one mesh info per material. Arrays only grow (to the next power of two up to 1024, then the needed
// size plus 256) and a layout never shrinks them, so records past the counts are stale: every reader
// bounds its loops by the counts. References in records do not own what they name. Main thread.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/core/VLD_MeshInfo.h"
#include "Packages/Veldtype/util/MaterialReference.h"
#include "Packages/Veldtype/util/VLD_TextEnums.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Veldtype
{
class VLD_Text;

struct VLD_Vertex
{
    QuarnEngine::Vector3 position{};
    QuarnEngine::Vector2 uv{};
    QuarnEngine::Vector2 uv2{};
    // Carried, never written or read by the package.
    QuarnEngine::Vector2 uv4{};
    QuarnEngine::Color32 color{};
};

struct VLD_Extents
{
    QuarnEngine::Vector2 min{};
    QuarnEngine::Vector2 max{};
};

struct VLD_CharacterInfo
{
    // A sprite from a sprite tag: 0xE000 plus the sprite's index.
    char16_t character = 0;
    int32_t index = 0;
    VLD_TextElementType elementType = VLD_TextElementType::Character;
    ScriptRuntime::Ref<VLD_ElementMetrics> textElement;
    ScriptRuntime::Ref<VLD_FontAsset> fontAsset;
    ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset;
    int32_t spriteIndex = 0;
    ScriptRuntime::Ref<QuarnEngine::Material> material;
    int32_t materialReferenceIndex = 0;
    bool usesAlternateTypeface = false;
    float pointSize = 0.0f;
    int32_t lineNumber = 0;
    int32_t pageNumber = 0;
    int32_t vertexIndex = 0;
    VLD_Vertex vertexTopLeft;
    VLD_Vertex vertexBottomLeft;
    VLD_Vertex vertexTopRight;
    VLD_Vertex vertexBottomRight;
    QuarnEngine::Vector3 topLeft{};
    QuarnEngine::Vector3 bottomLeft{};
    QuarnEngine::Vector3 topRight{};
    QuarnEngine::Vector3 bottomRight{};
    float origin = 0.0f;
    float ascender = 0.0f;
    float baseLine = 0.0f;
    float descender = 0.0f;
    float xAdvance = 0.0f;
    float aspectRatio = 0.0f;
    float scale = 0.0f;
    QuarnEngine::Color32 color{};
    QuarnEngine::Color32 underlineColor{};
    QuarnEngine::Color32 strikethroughColor{};
    QuarnEngine::Color32 highlightColor{};
    VLD_FontStyles style = VLD_FontStyles::Normal;
    bool isVisible = false;
};

struct VLD_WordInfo
{
    VLD_Text* textComponent = nullptr;
    int32_t firstCharacterIndex = 0;
    int32_t lastCharacterIndex = 0;
    int32_t characterCount = 0;

    // The characters of the owning text's records first..last.
    std::u16string GetWord() const;
};

struct VLD_LinkInfo
{
    VLD_Text* textComponent = nullptr;
    int32_t hashCode = 0;
    int32_t linkIdFirstCharacterIndex = 0;
    int32_t linkIdLength = 0;
    int32_t linkTextFirstCharacterIndex = 0;
    int32_t linkTextLength = 0;
    // Never shrinks, so units of an older, longer id may follow the current one.
    std::vector<char16_t> linkId;

    void SetLinkId(std::span<const char16_t> text, int32_t startIndex, int32_t length);
    std::u16string GetLinkId() const;
    std::u16string GetLinkText() const;
};

struct VLD_LineInfo
{
    int32_t controlCharacterCount = 0;
    int32_t characterCount = 0;
    int32_t visibleCharacterCount = 0;
    int32_t spaceCount = 0;
    int32_t wordCount = 0;
    int32_t firstCharacterIndex = 0;
    int32_t firstVisibleCharacterIndex = 0;
    int32_t lastCharacterIndex = 0;
    int32_t lastVisibleCharacterIndex = 0;
    float length = 0.0f;
    float lineHeight = 0.0f;
    float ascender = 0.0f;
    float baseline = 0.0f;
    float descender = 0.0f;
    float maxAdvance = 0.0f;
    float width = 0.0f;
    float marginLeft = 0.0f;
    float marginRight = 0.0f;
    VLD_TextAlignment alignment = VLD_TextAlignment::TopLeft;
    VLD_Extents lineExtents;
};

struct VLD_PageInfo
{
    int32_t firstCharacterIndex = 0;
    int32_t lastCharacterIndex = 0;
    float ascender = 0.0f;
    float baseLine = 0.0f;
    float descender = 0.0f;
};

class VLD_TextInfo
{
public:
    static constexpr QuarnEngine::Vector2 s_emptyExtentsMin{32767.0f, 32767.0f};
    static constexpr QuarnEngine::Vector2 s_emptyExtentsMax{-32767.0f, -32767.0f};

    VLD_TextInfo();
    // Mesh info 0 takes the text's mesh; one material.
    explicit VLD_TextInfo(VLD_Text& textComponent);

    void Clear();
    void ClearMeshInfo(bool updateMesh);
    void ClearAllMeshInfo() { ClearMeshInfo(true); }
    void ResetVertexLayout(bool isVolumetric);
    // The argument is not read: every mesh info's positions are zeroed from 0.
    void ClearVertexPositions(std::span<const MaterialReference> materialReferences);
    // Every record of the array, also those past lineCount.
    void ClearLineInfo();
    // One snapshot per mesh info, each of its own size: positions, both texture coordinates, colours.
    void CopyMeshInfoVertexData();

    // Next power of two up to 1024, else size + 256.
    static int32_t GrownLength(int32_t size);
    template <class T> static void Resize(std::vector<T>& array, int32_t size)
    {
        array.resize(static_cast<size_t>(GrownLength(size)));
    }
    template <class T> static void Resize(std::vector<T>& array, int32_t size, bool isBlockAllocated)
    {
        const int32_t length = isBlockAllocated ? GrownLength(size) : size;
        if (static_cast<int32_t>(array.size()) != length)
            array.resize(static_cast<size_t>(length));
    }

    VLD_Text* textComponent = nullptr;
    int32_t characterCount = 0;
    int32_t spriteCount = 0;
    int32_t spaceCount = 0;
    int32_t wordCount = 0;
    int32_t linkCount = 0;
    int32_t lineCount = 0;
    int32_t pageCount = 0;
    int32_t materialCount = 0;
    std::vector<VLD_CharacterInfo> characterInfo;
    std::vector<VLD_WordInfo> wordInfo;
    std::vector<VLD_LinkInfo> linkInfo;
    std::vector<VLD_LineInfo> lineInfo;
    std::vector<VLD_PageInfo> pageInfo;
    std::vector<VLD_MeshInfo> meshInfo;
    std::vector<VLD_MeshInfo> cachedMeshInfo;
};
} // namespace Veldtype
