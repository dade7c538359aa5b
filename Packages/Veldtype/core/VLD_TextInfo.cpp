/*
 * Sizes, resets and snapshots the layout records of a text and reads strings back out of them.
 * Clear and ClearLineInfo reset counts and fields but keep the arrays, so old records stay
 * readable past the counts. Words and link texts are held as index ranges plus a pointer to the
 * owning text, and their characters are fetched from its records at each call, so a later layout
 * changes the result. Only a link's id has its own copy of the characters.
 */
#include "Packages/Veldtype/core/VLD_TextInfo.h"

#include "Packages/Veldtype/core/VLD_Text.h"

#include <algorithm>

namespace Veldtype
{
namespace VLD_TextInfoDetail
{
// Reuses target when its length already fits, so repeated snapshots of an unchanged size allocate
// nothing. source must not be null.
template <class T> ScriptRuntime::Ref<System::Array<T>> CopyOf(const ScriptRuntime::Ref<System::Array<T>>& source,
                                                              ScriptRuntime::Ref<System::Array<T>> target)
{
    if (target.IsNull() || target->Length() != source->Length())
        target = System::Array<T>::New(source->Length());
    std::copy(source->begin(), source->end(), target->begin());
    return target;
}

std::u16string CharactersOf(const VLD_Text* text, int32_t first, int32_t count)
{
    std::u16string characters;
    if (text == nullptr || text->m_textInfo == nullptr)
        return characters;
    const std::vector<VLD_CharacterInfo>& records = text->m_textInfo->characterInfo;
    // at() throws past the array, but not past characterCount: a stale range yields old
    // characters. A count of 0 or less gives an empty string.
    for (int32_t i = first; i < first + count; ++i)
        characters.push_back(records.at(static_cast<size_t>(i)).character);
    return characters;
}
} // namespace VLD_TextInfoDetail

VLD_TextInfo::VLD_TextInfo()
    : characterInfo(8), wordInfo(16), lineInfo(2), pageInfo(4), meshInfo(1)
{
}

VLD_TextInfo::VLD_TextInfo(VLD_Text& text)
    : textComponent(&text), materialCount(1), characterInfo(8), wordInfo(4), lineInfo(2), pageInfo(4), meshInfo(1)
{
    meshInfo[0].mesh = text.get_mesh();
}

void VLD_TextInfo::Clear()
{
    // materialCount is left as it is.
    characterCount = 0;
    spriteCount = 0;
    spaceCount = 0;
    wordCount = 0;
    linkCount = 0;
    lineCount = 0;
    pageCount = 0;
    for (VLD_MeshInfo& mesh : meshInfo)
        mesh.usedVertexCount = 0;
}

void VLD_TextInfo::ClearMeshInfo(bool updateMesh)
{
    for (VLD_MeshInfo& mesh : meshInfo)
        mesh.Clear(updateMesh);
}

void VLD_TextInfo::ResetVertexLayout(bool isVolumetric)
{
    for (VLD_MeshInfo& mesh : meshInfo)
        mesh.Resize(0, isVolumetric);
}

void VLD_TextInfo::ClearVertexPositions(std::span<const MaterialReference>)
{
    for (VLD_MeshInfo& mesh : meshInfo)
        mesh.ClearUnusedPositions(0);
}

void VLD_TextInfo::ClearLineInfo()
{
    if (lineInfo.empty())
        lineInfo.resize(2);
    for (VLD_LineInfo& line : lineInfo)
    {
        // Indices, visibleCharacterCount, baseline, lineHeight, length, margins and alignment keep
        // their old values. The ascender, descender and extents start inverted, so the first max
        // or min taken against them wins.
        line.characterCount = 0;
        line.controlCharacterCount = 0;
        line.spaceCount = 0;
        line.wordCount = 0;
        line.width = 0.0f;
        line.maxAdvance = 0.0f;
        line.ascender = -32767.0f;
        line.descender = 32767.0f;
        line.lineExtents.min = s_emptyExtentsMin;
        line.lineExtents.max = s_emptyExtentsMax;
    }
}

void VLD_TextInfo::CopyMeshInfoVertexData()
{
    // A changed mesh count drops all earlier snapshots; otherwise their arrays are offered to
    // CopyOf for reuse.
    if (cachedMeshInfo.size() != meshInfo.size())
        cachedMeshInfo.assign(meshInfo.size(), VLD_MeshInfo());
    for (size_t i = 0; i < meshInfo.size(); ++i)
    {
        const VLD_MeshInfo& source = meshInfo[i];
        VLD_MeshInfo& cached = cachedMeshInfo[i];
        cached.positions = VLD_TextInfoDetail::CopyOf(source.positions, cached.positions);
        cached.texCoords0 = VLD_TextInfoDetail::CopyOf(source.texCoords0, cached.texCoords0);
        cached.texCoords1 = VLD_TextInfoDetail::CopyOf(source.texCoords1, cached.texCoords1);
        cached.colors = VLD_TextInfoDetail::CopyOf(source.colors, cached.colors);
    }
}

int32_t VLD_TextInfo::GrownLength(int32_t size)
{
    // 5 gives 8, 1024 stays 1024, 1025 gives 1281, and 0 gives 1.
    if (size > 1024)
        return size + 256;
    int32_t length = 1;
    while (length < size)
        length *= 2;
    return length;
}

std::u16string VLD_WordInfo::GetWord() const
{
    // The last index is inclusive: first 4 and last 6 read three characters.
    return VLD_TextInfoDetail::CharactersOf(textComponent, firstCharacterIndex,
                                            lastCharacterIndex - firstCharacterIndex + 1);
}

void VLD_LinkInfo::SetLinkId(std::span<const char16_t> text, int32_t startIndex, int32_t length)
{
    // linkIdLength is not set here and has to be kept in step by the caller.
    if (linkId.size() < static_cast<size_t>(length))
        linkId.resize(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i)
        linkId[static_cast<size_t>(i)] = text[static_cast<size_t>(startIndex + i)];
}

std::u16string VLD_LinkInfo::GetLinkId() const
{
    if (textComponent == nullptr)
        return std::u16string();
    // Cut at linkIdLength to drop an older tail: "xy" stored over "abcd" leaves "xycd", and length
    // 2 returns "xy".
    return std::u16string(linkId.begin(), linkId.begin() + linkIdLength);
}

std::u16string VLD_LinkInfo::GetLinkText() const
{
    return VLD_TextInfoDetail::CharactersOf(textComponent, linkTextFirstCharacterIndex, linkTextLength);
}
} // namespace Veldtype
