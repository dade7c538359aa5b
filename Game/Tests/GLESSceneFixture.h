#pragma once
// Scenes drawn on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe). GLESSceneFixture:
// the simulation fixture's objects with the device the player would choose, for read-backs of render
// textures. GLESDrawingFixture: with the render loop and the material passes installed (and a shader pass
// context when the fixture asks), the data builder's built-in shaders read back as the player reads them,
// and quads of one vertex colour made in code.
#include "Game/Tests/ThumbnailSceneFixture.h"
#include "Runtime/Camera/RenderLoops/Tests/GLESDrawingInstall.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include "Runtime/VirtualFileSystem/Tests/FileSystemTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
class GLESSceneFixture : public SimulationSceneFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        SimulationSceneFixture::SetUp();
        ASSERT_TRUE(m_Device.Start());
        m_GLES = m_Device.Get();
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        ReleaseBeforeTheDevice();
        m_Device.Stop();
        m_GLES = nullptr;
    }
    // What a derived fixture releases once the scene's objects are gone, while the device still stands.
    virtual void ReleaseBeforeTheDevice() {}

    PlayerGLESDevice m_Device;
    GfxDeviceGLES* m_GLES = nullptr;
};

class GLESDrawingFixture : public GLESSceneFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        m_StartedPrograms = true;
        GLESSceneFixture::SetUp();
        m_Drawing.Install(m_MakePassContext);
    }
    void TearDown() override
    {
        m_Drawing.Remove();
        GLESSceneFixture::TearDown();
        if (m_StartedPrograms)
            EndGlslProgramTests();
    }
    void ReleaseBeforeTheDevice() override { m_Drawing.DestroyPassContext(); }
    Shader& LoadBuiltin(const char* resourceName) { return m_Drawing.LoadBuiltin(resourceName); }
    // A quad from (minX, minY) to (maxX, maxY) at z 0 of one vertex colour, below parent.
    void MakeQuad(Ref<QuarnEngine::GameObject> parent, Material& material, float minX, float minY, float maxX,
                  float maxY, QuarnEngine::Color colour)
    {
        Ref<QuarnEngine::GameObject> drawn = Make("quad", parent);
        Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
        auto corners = System::Array<QuarnEngine::Vector3>::New(4);
        (*corners)[0] = QuarnEngine::Vector3{minX, minY, 0.0f};
        (*corners)[1] = QuarnEngine::Vector3{maxX, minY, 0.0f};
        (*corners)[2] = QuarnEngine::Vector3{maxX, maxY, 0.0f};
        (*corners)[3] = QuarnEngine::Vector3{minX, maxY, 0.0f};
        auto colours = System::Array<QuarnEngine::Color>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            (*colours)[i] = colour;
        auto triangles = System::Array<int32_t>::New(6);
        const int32_t order[6] = {0, 2, 1, 0, 3, 2};
        for (int32_t i = 0; i < 6; ++i)
            (*triangles)[i] = order[i];
        mesh->set_vertices(corners);
        mesh->set_colors(colours);
        mesh->SetTriangles(triangles, 0);
        mesh->RecalculateBounds();
        drawn->AddComponent<QuarnEngine::MeshFilter>()->set_sharedMesh(mesh);
        drawn->AddComponent<QuarnEngine::MeshRenderer>()->set_sharedMaterial(
            WrapperOf<QuarnEngine::Material>(&material));
    }

    GLESDrawingInstall m_Drawing;
    // A fixture whose draws apply material passes outside a camera's render sets it before SetUp.
    bool m_MakePassContext = false;
    bool m_StartedPrograms = false;
    FileSystemTestSupport::TemporaryFolder m_Folder;
};
} // namespace GameTests
