#pragma once
// A mesh's geometry quantised into bit-packed vectors ("PackedBitVector"): items packed least
// significant bit first with no padding, floats as fractions of their range. The decoder rebuilds
// a mesh's indices, channels and bone weights; the encoder fills the vectors from a mesh for a
// compression level.
//
// Threads: the thread that reads or writes the mesh.
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferValueTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Mesh;
struct SharedMeshData;

class PackedFloatVector
{
public:
    // Replaces the contents with chunkCount chunks of itemsPerChunk floats read at the byte stride.
    void PackFloats(const float* data, int32_t itemsPerChunk, int32_t chunkStride, int32_t chunkCount, int32_t bitSize,
                    bool adjustBitSize);
    // chunkCount chunks of itemsPerChunk floats from item firstItem on, written at the byte stride;
    // -1 chunks: all items. Items past the stored ones are not written.
    void UnpackFloats(float* destination, int32_t itemsPerChunk, int32_t destinationStride, int32_t firstItem,
                      int32_t chunkCount) const;
    uint32_t GetItemCount() const { return m_NumItems; }
    float GetStart() const { return m_Start; }
    float GetRange() const { return m_Range; }
    // The bytes hold every item of the bit size, and the bit size is at most 24.
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Range, "m_Range");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    float m_Range = 0;
    float m_Start = 0;
    dynamic_array<uint8_t> m_Data{kMemGeometry};
    uint8_t m_BitSize = 0;
};

class PackedIntVector
{
public:
    void PackInts(const uint32_t* values, size_t count);
    void PackInts(const uint16_t* values, size_t count);
    // m_NumItems values.
    void UnpackInts(uint32_t* destination) const;
    void UnpackInts(uint16_t* destination) const;
    uint32_t GetItemCount() const { return m_NumItems; }
    bool IsConsistent() const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Transfer(m_BitSize, "m_BitSize");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemGeometry};
    uint8_t m_BitSize = 0;
};

// Quaternions in 32 bits: a 3-bit header naming the largest component (and its sign), then the
// other three in 9, 10 and 10 bits. Packed rotation curves use it.
class PackedQuatVector
{
public:
    void PackQuats(const float (*quaternions)[4], size_t count);
    void UnpackQuats(float (*destination)[4]) const;

    static const char* GetTypeString() { return "PackedBitVector"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_NumItems, "m_NumItems");
        transfer.Transfer(m_Data, "m_Data");
        transfer.Align();
    }

    uint32_t m_NumItems = 0;
    dynamic_array<uint8_t> m_Data{kMemGeometry};
};

// Bit counts {positions, normals and tangents, texture coordinates, colours} of a compression level
// (0: uncompressed, -1 each).
struct MeshCompressionSettings
{
    int32_t positionBits;
    int32_t normalBits;
    int32_t uvBits;
    int32_t colorBits;
};
MeshCompressionSettings GetMeshCompressionSettings(int32_t level);

class CompressedMesh
{
public:
    void Compress(Mesh& mesh, const MeshCompressionSettings& settings);
    // Rebuilds the indices and vertex data of the mesh's geometry block being read (the stored
    // sub-meshes stay). False, logged ("Corrupt compressed mesh") with nothing changed, when the
    // vectors disagree or an index names no vertex.
    bool Decompress(const Mesh& mesh, SharedMeshData& data) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0; // four bits a UV set: bit 2 present, bits 0-1 dimension - 1
};
