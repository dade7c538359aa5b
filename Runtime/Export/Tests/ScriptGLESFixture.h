#pragma once
// Script tests drawing on the OpenGL ES device over Mesa's context: the device made as the player makes
// it, GLSL programs, the render loop and the material passes installed, and the built-in shaders read
// back as the player reads them (destroyed before the device, which owns their programs). Main thread.
#include "Runtime/Camera/RenderLoops/Tests/GLESDrawingInstall.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESProgramTestSupport.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Image/ImageRowJob.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/Shader.h"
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
        ASSERT_TRUE(m_Device.Start());
        m_GLES = m_Device.Get();
        m_Drawing.Install(true);
    }
    void TearDown() override
    {
        m_Drawing.Remove();
        ScriptAPIFixture::TearDown();
        m_Drawing.DestroyPassContext();
        m_Device.Stop();
        m_GLES = nullptr;
        if (m_StartedPrograms)
            EndGlslProgramTests();
    }

    ::Shader& LoadBuiltin(const char* resourceName) { return m_Drawing.LoadBuiltin(resourceName); }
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
        return m_Drawing.Load(source);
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

    PlayerGLESDevice m_Device;
    GfxDeviceGLES* m_GLES = nullptr;
    GLESDrawingInstall m_Drawing;
    bool m_StartedPrograms = false;
};
} // namespace ScriptAPIFixtures
