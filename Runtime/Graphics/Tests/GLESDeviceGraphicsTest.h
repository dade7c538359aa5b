#pragma once
// The graphics object tests' fixture on the OpenGL ES device over the GL stand-in's context (Mesa,
// llvmpipe): the device made current as the player makes it for the test, and the device's own name of
// a texture. A fixture with more to undo before the device goes overrides TearDown: the objects the
// test made first, its own state next, StopDevice last.
#include "PlatformDependent/iPhonePlayer/SelectedGraphicsAPI.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/GfxDeviceGLES/Tests/PlayerGLESDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Tests/GraphicsObjectTestSupport.h"

#include <GLES3/gl32.h>
#include <gtest/gtest.h>

#include <cstdint>

class GLESDeviceGraphicsTest : public GraphicsObjectTest
{
protected:
    void SetUp() override
    {
        QUARN_REQUIRE_GLES_CONTEXT();
        ASSERT_TRUE(m_PlayerDevice.Start(m_SelectedAPI));
        m_Device = m_PlayerDevice.Get();
    }
    void TearDown() override
    {
        GraphicsObjectTest::TearDown();
        StopDevice();
    }
    void StopDevice()
    {
        m_PlayerDevice.Stop();
        m_Device = nullptr;
    }
    GLuint NameOf(const Texture& texture) const
    {
        return static_cast<GLuint>(reinterpret_cast<uintptr_t>(m_Device->GetNativeTexturePointer(texture.GetTextureID())));
    }

    PlayerGLESDevice m_PlayerDevice;
    GfxDeviceGLES* m_Device = nullptr;
    // The shell's choice the device starts from: OpenGL ES 3 gives an ES 3.0 context; a code past
    // the shell's gives the highest level the context offers (ES 3.2, with compute, on Mesa).
    int32_t m_SelectedAPI = kSelectedGraphicsAPIOpenGLES3;
};
