#pragma once
// VLD_MeshInfo: the vertex and index buffers of one material of a laid-out text, sized in character
// quads (4 vertices and 6 indices a quad, 8 and 36 when volumetric), and the engine mesh they are
// uploaded to. A value: copies share the buffers and the mesh, and it never destroys its mesh (the
// component or sub-mesh that owns the mesh does). Capacities are clamped so that a mesh's vertices stay
// addressable by 16-bit indices. Main thread.
#include "Packages/Veldtype/util/VLD_TextEnums.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/Array.h"

#include <cstdint>
#include <vector>

namespace Veldtype
{
struct VLD_MeshInfo
{
    static constexpr int32_t kMaxVertices = 65532;
    static constexpr QuarnEngine::Color32 s_defaultColor{255, 255, 255, 255};
    static constexpr QuarnEngine::Vector3 s_defaultNormal{0.0f, 0.0f, -1.0f};
    static constexpr QuarnEngine::Vector4 s_defaultTangent{-1.0f, 0.0f, 0.0f, 1.0f};

    VLD_MeshInfo() = default;
    // A null mesh makes a new one; a given mesh is cleared (keeping its vertex layout) and reused.
    VLD_MeshInfo(ScriptRuntime::Ref<QuarnEngine::Mesh> mesh, int32_t capacity);
    VLD_MeshInfo(ScriptRuntime::Ref<QuarnEngine::Mesh> mesh, int32_t capacity, bool isVolumetric);

    // Keeps the kept quads' content; new quads get the default normal and tangent but zero colour.
    void Resize(int32_t capacity);
    void Resize(int32_t capacity, bool isVolumetric);
    // Zeroes every position and the used count; nothing on a value that was never constructed.
    void Clear();
    void Clear(bool uploadToMesh);
    void ClearUnusedPositions();
    void ClearUnusedPositions(int32_t startIndex);
    void ClearUnusedPositions(int32_t startIndex, bool uploadToMesh);
    void SortQuads(VLD_VertexSortingOrder order);
    // Quad i takes the content quadOrder[i] named before the sort.
    void SortQuads(const std::vector<int32_t>& quadOrder);
    // Positions, both texture coordinates and colours of the first four vertices of each quad.
    void SwapQuads(int32_t firstVertex, int32_t secondVertex);

    ScriptRuntime::Ref<QuarnEngine::Mesh> mesh;
    int32_t usedVertexCount = 0;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> positions;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> normals;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector4>> tangents;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector2>> texCoords0;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector2>> texCoords1;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Color32>> colors;
    ScriptRuntime::Ref<System::Array<int32_t>> triangleIndices;

private:
    void Build(ScriptRuntime::Ref<QuarnEngine::Mesh> given, int32_t capacity, bool isVolumetric);
    void UploadPositions();
    void UploadVertexChannels();
    void UploadIndices();
};
} // namespace Veldtype
