/*
 * Supplies the batch tests with plain inputs and swaps the graphics device for the length of each
 * test. Instruction needs no fixture, which lets the sort tests use it alone. CanvasBatchTest
 * installs its own device in SetUp, keeps one reference to the data of each mesh it makes, and
 * gives everything back in TearDown while that device is still current. Bytes depends on this,
 * since it treats a buffer as one made by the recording device.
 */
#pragma once
// Elements, instructions and meshes made by code for the batch build's tests, over the recording
// device (its buffers read back as plain bytes).
#include "Modules/UI/CanvasBatchBuild.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchSort.h"
#include "Modules/UI/CanvasGeometryFill.h"
#include "Modules/UI/Tests/CanvasTestSupport.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Shaders/Material.h"

#include <cstring>
#include <vector>

namespace CanvasBatchTests
{
// A flat instruction over the rectangle [x0, x1) x [y0, y1).
inline RenderInstruction Instruction(int32_t position, int32_t material, int32_t texture, float x0, float y0, float x1,
                                     float y1, uint32_t vertices = 4, uint32_t indices = 6)
{
    RenderInstruction r;
    r.position = position;
    r.material = material;
    r.texture = texture;
    // Holds the minimum and negated maximum, then the maximum and negated minimum. Two rectangles
    // overlap when the first four values of one are all less than the last four of the other. For
    // x ranges 0 to 10 and 10 to 20 the test -10 < -10 fails, so touching edges do not overlap.
    const float packed[8] = {x0, y0, -x1, -y1, x1, y1, -x0, -y0};
    memcpy(r.packedRect, packed, sizeof(packed));
    r.canvasBounds.m_Min = Vector3f(x0, y0, 0);
    r.canvasBounds.m_Max = Vector3f(x1, y1, 0);
    r.subMesh.vertexCount = vertices;
    r.subMesh.indexCount = indices;
    r.colour[0] = r.colour[1] = r.colour[2] = r.colour[3] = 1.0f;
    r.inheritedAlpha = 1.0f;
    r.flat = 1;
    r.used = 1;
    return r;
}

class CanvasBatchTest : public CanvasTests::CanvasTest
{
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        // Must be read before the switch below, as TearDown puts this device back.
        m_PreviousDevice = GetUncheckedGfxDevice();
        ReleaseGeometryJobTasks();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (SharedMeshData* data : m_MeshData)
            data->Release();
        m_MeshData.clear();
        // The batch data is destroyed while m_Device is still the current device.
        m_BatchData.reset();
        CanvasTest::TearDown(); // canvases release their buffers through the device
        // m_Device is a member of the fixture, so the global pointer must stop referring to it
        // before the fixture is destroyed.
        SetGfxDevice(m_PreviousDevice);
        ReleaseGeometryJobTasks();
    }
    int32_t MakeMaterialID()
    {
        Material* material = Object::Produce<Material>();
        Keep(material);
        return material->GetInstanceID();
    }
    // A mesh of `count` vertices on a line (x = i, y = 2i) with the given indices, optionally coloured.
    SharedMeshData& MakeMeshData(uint32_t count, const std::vector<uint32_t>& indices,
                                 const std::vector<ColorRGBA32>& colours = {})
    {
        Mesh* mesh = Object::Produce<Mesh>();
        m_Meshes.push_back(mesh);
        std::vector<Vector3f> positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.push_back(Vector3f(float(i), float(2 * i), 0));
        mesh->SetVertices(positions.data(), positions.size());
        if (!colours.empty())
            mesh->SetColors32(colours.data(), colours.size());
        mesh->SetSubMeshCount(1);
        mesh->SetIndices(indices.data(), indices.size(), 0, MeshTopology::Triangles);
        // Acquired once the geometry is complete. The fixture owns this reference, so callers
        // release only those they add themselves.
        SharedMeshData* data = mesh->AcquireSharedMeshData();
        m_MeshData.push_back(data);
        return *data;
    }
    // A drawable element of one slot over its mesh's first sub-mesh, rectangle 10 x 10.
    CanvasElement Element(SharedMeshData& mesh, int32_t material)
    {
        CanvasElement element;
        element.SetMeshData(&mesh);
        element.subBatchCount = 1;
        element.materials[0] = material;
        element.subMeshes[0] = mesh.m_SubMeshes[0];
        // The layout used in Instruction, with x0 = y0 = 0 and x1 = y1 = 10.
        const float packed[8] = {0, 0, -10, -10, 10, 10, 0, 0};
        memcpy(element.packedRect, packed, sizeof(packed));
        element.canvasBounds.m_Min = Vector3f(0, 0, 0);
        element.canvasBounds.m_Max = Vector3f(10, 10, 0);
        return element;
    }
    // Created on first use and then shared by the whole test, so successive builds see the state
    // of earlier ones.
    CanvasBatchData& BatchData()
    {
        if (!m_BatchData)
            m_BatchData = std::make_unique<CanvasBatchData>();
        return *m_BatchData;
    }
    static const std::vector<unsigned char>& Bytes(const GfxBuffer* buffer)
    {
        // The cast is unchecked: the buffer must come from a RecordingGfxDevice. The result refers
        // to the buffer's own storage and is valid only as long as the buffer.
        return static_cast<const RecordingGfxDevice::Buffer*>(buffer)->bytes;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    std::vector<SharedMeshData*> m_MeshData;
    std::unique_ptr<CanvasBatchData> m_BatchData;
};
} // namespace CanvasBatchTests
