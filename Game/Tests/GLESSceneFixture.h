#pragma once
// Scenes drawn on the OpenGL ES device over the GL stand-in's context (Mesa, llvmpipe). GLESSceneFixture:
// the simulation fixture's objects with the device the player would choose, for read-backs of render
// textures. GLESDrawingFixture: with the render loop and the material passes installed, the data builder's
// built-in shaders read back as the player reads them, and quads of one vertex colour made in code.
#include "Game/Tests/ThumbnailSceneFixture.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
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
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_Previous = GetUncheckedGfxDevice();
        m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(m_GLES, nullptr);
        SetGfxDevice(m_GLES);
    }
    void TearDown() override
    {
        SimulationSceneFixture::TearDown();
        if (m_GLES != nullptr)
        {
            SetGfxDevice(m_Previous);
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            ForgetGLES3Choice();
        }
        m_GLES = nullptr;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    GfxDevice* m_Previous = nullptr;
};

class GLESDrawingFixture : public GLESSceneFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        GLESSceneFixture::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        m_SavedPhases = GetRenderLoopPhases();
        InstallRenderLoopFunctions();
        InstallMaterialPassApplication(true);
        m_Installed = true;
    }
    void TearDown() override
    {
        if (m_Installed)
        {
            InstallMaterialPassApplication(false);
            GetRenderLoopPhases() = m_SavedPhases;
        }
        // The shaders' programs belong to the device: they go before it.
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        GLESSceneFixture::TearDown();
        if (m_Installed)
            EndGlslProgramTests();
    }
    // A shader of the data builder's table, as the player reads it.
    Shader& LoadBuiltin(const char* resourceName)
    {
        return BuiltinShaderReadBack::ReadBackBuiltinShader(BuiltinShaderReadBack::FindBuiltinSource(resourceName),
                                                            nullptr, m_Made);
    }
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

    RenderLoopPhases m_SavedPhases;
    std::vector<int32_t> m_Made;
    bool m_Installed = false;
    FileSystemTestSupport::TemporaryFolder m_Folder;
};
} // namespace GameTests
