#include "Packages/Veldtype/core/VLD_MeshInfo.h"

#include <algorithm>
#include <utility>

namespace Veldtype
{
namespace VLD_MeshInfoDetail
{
// Two triangles a face, relative to the quad's first vertex: the front quad first, then the four
// sides and the back of a volumetric character.
constexpr int32_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};
constexpr int32_t kVolumetricIndices[36] = {0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 3, 2, 6, 6, 7, 3,
                                            1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4, 7, 6, 5, 5, 4, 7};

int32_t VerticesPerQuad(bool isVolumetric)
{
    return isVolumetric ? 8 : 4;
}

int32_t IndicesPerQuad(bool isVolumetric)
{
    return isVolumetric ? 36 : 6;
}

void WriteQuadIndices(System::Array<int32_t>& indices, int32_t quad, bool isVolumetric)
{
    const int32_t count = IndicesPerQuad(isVolumetric);
    const int32_t* pattern = isVolumetric ? kVolumetricIndices : kQuadIndices;
    const int32_t first = quad * VerticesPerQuad(isVolumetric);
    for (int32_t k = 0; k < count; ++k)
        indices[quad * count + k] = first + pattern[k];
}

// A new array of the given length holding the old one's leading entries.
template <class T> ScriptRuntime::Ref<System::Array<T>> Resized(const ScriptRuntime::Ref<System::Array<T>>& old, int32_t length)
{
    ScriptRuntime::Ref<System::Array<T>> grown = System::Array<T>::New(length);
    const int32_t kept = std::min(length, old->Length());
    std::copy(old->begin(), old->begin() + kept, grown->begin());
    return grown;
}
} // namespace VLD_MeshInfoDetail

using namespace VLD_MeshInfoDetail;

VLD_MeshInfo::VLD_MeshInfo(ScriptRuntime::Ref<QuarnEngine::Mesh> given, int32_t capacity)
{
    Build(std::move(given), capacity, false);
}

VLD_MeshInfo::VLD_MeshInfo(ScriptRuntime::Ref<QuarnEngine::Mesh> given, int32_t capacity, bool isVolumetric)
{
    Build(std::move(given), capacity, isVolumetric);
}

void VLD_MeshInfo::Build(ScriptRuntime::Ref<QuarnEngine::Mesh> given, int32_t capacity, bool isVolumetric)
{
    if (given.IsNull())
        given = ScriptRuntime::New<QuarnEngine::Mesh>();
    else
        given->Clear(true);
    mesh = std::move(given);
    const int32_t perQuad = VerticesPerQuad(isVolumetric);
    capacity = std::clamp(capacity, 0, kMaxVertices / perQuad);
    usedVertexCount = 0;
    const int32_t vertices = capacity * perQuad;
    positions = System::Array<QuarnEngine::Vector3>::New(vertices);
    texCoords0 = System::Array<QuarnEngine::Vector2>::New(vertices);
    texCoords1 = System::Array<QuarnEngine::Vector2>::New(vertices);
    colors = System::Array<QuarnEngine::Color32>::New(vertices);
    normals = System::Array<QuarnEngine::Vector3>::New(vertices);
    tangents = System::Array<QuarnEngine::Vector4>::New(vertices);
    triangleIndices = System::Array<int32_t>::New(capacity * IndicesPerQuad(isVolumetric));
    for (int32_t v = 0; v < vertices; ++v)
    {
        (*colors)[v] = s_defaultColor;
        (*normals)[v] = s_defaultNormal;
        (*tangents)[v] = s_defaultTangent;
    }
    for (int32_t quad = 0; quad < capacity; ++quad)
        WriteQuadIndices(*triangleIndices, quad, isVolumetric);
    UploadVertexChannels();
    UploadIndices();
}

void VLD_MeshInfo::Resize(int32_t capacity)
{
    Resize(capacity, false);
}

void VLD_MeshInfo::Resize(int32_t capacity, bool isVolumetric)
{
    const int32_t perQuad = VerticesPerQuad(isVolumetric);
    capacity = std::clamp(capacity, 0, kMaxVertices / perQuad);
    const int32_t oldQuads = positions->Length() / perQuad;
    const int32_t vertices = capacity * perQuad;
    positions = Resized(positions, vertices);
    normals = Resized(normals, vertices);
    tangents = Resized(tangents, vertices);
    texCoords0 = Resized(texCoords0, vertices);
    texCoords1 = Resized(texCoords1, vertices);
    colors = Resized(colors, vertices);
    triangleIndices = Resized(triangleIndices, capacity * IndicesPerQuad(isVolumetric));
    if (oldQuads < capacity)
    {
        for (int32_t quad = oldQuads; quad < capacity; ++quad)
        {
            for (int32_t k = 0; k < perQuad; ++k)
            {
                (*normals)[quad * perQuad + k] = s_defaultNormal;
                (*tangents)[quad * perQuad + k] = s_defaultTangent;
            }
            WriteQuadIndices(*triangleIndices, quad, isVolumetric);
        }
        // Vertices first, so no uploaded index names a vertex the mesh lacks.
        UploadVertexChannels();
        UploadIndices();
        return;
    }
    UploadIndices();
    UploadVertexChannels();
}

void VLD_MeshInfo::Clear()
{
    Clear(true);
}

void VLD_MeshInfo::Clear(bool uploadToMesh)
{
    if (positions.IsNull())
        return;
    std::fill(positions->begin(), positions->end(), QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
    usedVertexCount = 0;
    if (uploadToMesh)
        UploadPositions();
}

void VLD_MeshInfo::ClearUnusedPositions()
{
    ClearUnusedPositions(usedVertexCount);
}

void VLD_MeshInfo::ClearUnusedPositions(int32_t startIndex)
{
    if (positions->Length() - startIndex > 0)
        std::fill(positions->begin() + startIndex, positions->end(), QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
}

void VLD_MeshInfo::ClearUnusedPositions(int32_t startIndex, bool uploadToMesh)
{
    ClearUnusedPositions(startIndex);
    if (uploadToMesh)
        UploadPositions();
}

void VLD_MeshInfo::SortQuads(VLD_VertexSortingOrder order)
{
    if (order != VLD_VertexSortingOrder::Reverse)
        return;
    const int32_t quads = usedVertexCount / 4;
    for (int32_t i = 0; i < quads; ++i)
    {
        const int32_t first = i * 4;
        const int32_t second = (quads - 1 - i) * 4;
        if (first < second)
            SwapQuads(first, second);
    }
}

void VLD_MeshInfo::SortQuads(const std::vector<int32_t>& quadOrder)
{
    const int32_t quads = static_cast<int32_t>(quadOrder.size());
    if (quads == 0 || quads * 4 > positions->Length())
        return;
    for (int32_t i = 0; i < quads; ++i)
    {
        // Earlier swaps moved the content named here; follow the chain to where it lies now.
        int32_t source = quadOrder[static_cast<size_t>(i)];
        while (source < i)
            source = quadOrder[static_cast<size_t>(source)];
        if (source != i)
            SwapQuads(source * 4, i * 4);
    }
}

void VLD_MeshInfo::SwapQuads(int32_t firstVertex, int32_t secondVertex)
{
    for (int32_t k = 0; k < 4; ++k)
    {
        std::swap((*positions)[firstVertex + k], (*positions)[secondVertex + k]);
        std::swap((*texCoords0)[firstVertex + k], (*texCoords0)[secondVertex + k]);
        std::swap((*texCoords1)[firstVertex + k], (*texCoords1)[secondVertex + k]);
        std::swap((*colors)[firstVertex + k], (*colors)[secondVertex + k]);
    }
}

void VLD_MeshInfo::UploadPositions()
{
    if (!mesh.IsNull())
        mesh->set_vertices(positions);
}

void VLD_MeshInfo::UploadVertexChannels()
{
    if (mesh.IsNull())
        return;
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
}

void VLD_MeshInfo::UploadIndices()
{
    if (!mesh.IsNull())
        mesh->SetTriangles(triangleIndices, 0);
}
} // namespace Veldtype
