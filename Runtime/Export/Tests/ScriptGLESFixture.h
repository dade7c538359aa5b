#pragma once
// Script tests drawing on the OpenGL ES device over Mesa's context: the device made as the player makes
// it, GLSL programs, the render loop and the material passes installed, and the built-in shaders read
// back as the player reads them (destroyed before the device, which owns their programs). Main thread.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProbeSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "ScriptAPI/Core/RenderTexture.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ScriptAPIFixtures
{
// The sprite's texture times its vertex colour.
inline constexpr const char* kSpriteShaderSource =
    "#version 300 es\n#ifdef VERTEX\nuniform highp mat4 quarn_ObjectToWorld;\nuniform highp mat4 quarn_MatrixVP;\n"
    "in highp vec4 _glesVertex;\nin mediump vec4 _glesColor;\nin highp vec2 _glesMultiTexCoord0;\n"
    "out mediump vec4 vColor;\nout highp vec2 vUV;\n"
    "void main() { vColor = _glesColor; vUV = _glesMultiTexCoord0;\n"
    "  gl_Position = quarn_MatrixVP * (quarn_ObjectToWorld * _glesVertex); }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nin mediump vec4 vColor;\nin highp vec2 vUV;\n"
    "out mediump vec4 fragColor;\nvoid main() { fragColor = vColor * texture(_MainTex, vUV); }\n#endif\n";

class ScriptGLESFixture : public ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        StartGlslProgramTests();
        m_StartedPrograms = true;
        ScriptAPIFixture::SetUp();
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        ASSERT_TRUE(ChooseGLES3AsThePlayerDoes());
        m_Previous = GetUncheckedGfxDevice();
        m_GLES = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3));
        ASSERT_NE(m_GLES, nullptr);
        SetGfxDevice(m_GLES);
        InstallMaterialPassApplication(true);
        m_SavedPhases = GetRenderLoopPhases();
        InstallRenderLoopFunctions();
        m_InstalledLoops = true;
        if (GetShaderPassContext() == nullptr)
        {
            CreateShaderPassContext();
            m_MadeContext = true;
        }
    }
    void TearDown() override
    {
        if (m_GLES != nullptr)
            InstallMaterialPassApplication(false);
        if (m_InstalledLoops)
            GetRenderLoopPhases() = m_SavedPhases;
        // The shaders' programs belong to the device: they go before it.
        for (int32_t id : m_Made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        ScriptAPIFixture::TearDown();
        if (m_MadeContext)
            DestroyShaderPassContext();
        if (m_GLES != nullptr)
        {
            SetGfxDevice(m_Previous);
            QUARN_DELETE(m_GLES, kMemGfxDevice);
            ForgetGLES3Choice();
        }
        m_GLES = nullptr;
        if (m_StartedPrograms)
            EndGlslProgramTests();
    }

    ::Shader& LoadBuiltin(const char* resourceName)
    {
        return BuiltinShaderReadBack::ReadBackBuiltinShader(BuiltinShaderReadBack::FindBuiltinSource(resourceName),
                                                            nullptr, m_Made);
    }
    // A shader of one pass of those programs, read back as a built-in one; sampled: it has "_MainTex".
    ::Shader& LoadProgramShader(const char* name, const char* programs, bool sampled)
    {
        BuiltinShaderSource source;
        source.resourceName = "Test-Script.shader";
        source.identifier = 0;
        source.shaderName = name;
        BuiltinShaderPass pass;
        pass.source = programs;
        source.passes.push_back(pass);
        if (sampled)
            source.textureProperties = {"_MainTex"};
        return BuiltinShaderReadBack::ReadBackBuiltinShader(source, nullptr, m_Made);
    }
    // The target's pixels, bottom row first, RGBA8.
    std::vector<uint8_t> ReadBack(const ScriptRuntime::Ref<QuarnEngine::RenderTexture>& target, int32_t width,
                                  int32_t height)
    {
        QuarnEngine::RenderTexture::set_active(target);
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xEE);
        ImageReference image;
        image.format = kTexFormatRGBA32;
        image.width = width;
        image.height = height;
        image.rowPitch = width * 4;
        image.data = pixels.data();
        EXPECT_TRUE(m_GLES->ReadPixels(image, 0, 0, width, height, 0, 0));
        QuarnEngine::RenderTexture::set_active(ScriptRuntime::Ref<QuarnEngine::RenderTexture>());
        return pixels;
    }

    GfxDeviceGLES* m_GLES = nullptr;
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Made;
    bool m_StartedPrograms = false;
    bool m_MadeContext = false;
    bool m_InstalledLoops = false;
    RenderLoopPhases m_SavedPhases;
};
} // namespace ScriptAPIFixtures
