#pragma once
// Test support for drawing through materials on a test's OpenGL ES device: the render loop's functions
// installed over the phases before them, the material passes' application, a shader pass context when
// none exists, and the built-in shaders read back as the player reads them. Remove puts the phases
// back and destroys the shaders, which go before the device that owns their programs; the context
// goes last, once the fixture's objects are gone. Main thread.
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes/MaterialPassApplication.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Tools/PlayerDataBuilder/Tests/BuiltinShaderReadBack.h"

#include <cstdint>
#include <vector>

class GLESDrawingInstall
{
public:
    // makePassContext: a context of its own when none exists (immediate-mode draws apply material
    // passes through it).
    void Install(bool makePassContext)
    {
        if (!ShaderTags::IsInitialized())
            ShaderTags::Initialize();
        m_SavedPhases = GetRenderLoopPhases();
        InstallRenderLoopFunctions();
        InstallMaterialPassApplication(true);
        m_Installed = true;
        if (makePassContext && GetShaderPassContext() == nullptr)
        {
            CreateShaderPassContext();
            m_MadeContext = true;
        }
    }
    void Remove()
    {
        if (m_Installed)
        {
            InstallMaterialPassApplication(false);
            GetRenderLoopPhases() = m_SavedPhases;
            m_Installed = false;
        }
        for (int32_t id : made)
            if (Object* object = InstanceIDToObject(id))
                DestroySingleObject(object);
        made.clear();
    }
    void DestroyPassContext()
    {
        if (m_MadeContext)
            DestroyShaderPassContext();
        m_MadeContext = false;
    }

    // A shader of the data builder's table, as the player reads it.
    Shader& LoadBuiltin(const char* resourceName)
    {
        return BuiltinShaderReadBack::ReadBackBuiltinShader(BuiltinShaderReadBack::FindBuiltinSource(resourceName),
                                                            nullptr, made);
    }
    // A shader read back from a source the test writes.
    Shader& Load(const BuiltinShaderSource& source)
    {
        return BuiltinShaderReadBack::ReadBackBuiltinShader(source, nullptr, made);
    }

    // The instance IDs of the shaders read back (and what they made), destroyed by Remove.
    std::vector<int32_t> made;

private:
    RenderLoopPhases m_SavedPhases;
    bool m_Installed = false;
    bool m_MadeContext = false;
};
