/*
 * Gives the render targets one static object that applies a pass of the built-in clear shader.
 * Both public methods look the active subshader up again at each call, so nothing is kept from one
 * clear to the next. InstallShaderClearQuad has to run before the render targets can reach that
 * object.
 */
#include "Runtime/Graphics/ShaderClearQuad.h"

#include "Runtime/Graphics/RenderTargets.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace ShaderClearQuadCpp
{
class ShaderClearQuad final : public ClearQuadShader
{
public:
    int32_t GetPassCount() const override
    {
        const SubShader* subShader = ActiveSubShader();
        return subShader != nullptr ? subShader->GetPassCount() : 0;
    }
    void ApplyPass(GfxDevice& device, int32_t pass) override
    {
        const SubShader* subShader = ActiveSubShader();
        if (subShader == nullptr || pass < 0 || pass >= subShader->GetPassCount())
            return;
        subShader->GetPass(pass)->ApplyForDraw(device, Shader::GetClearShader(), ShaderKeywordSet(), nullptr);
    }

private:
    static const SubShader* ActiveSubShader()
    {
        const Shader* shader = Shader::GetClearShader();
        const ShaderLabShader* form = shader != nullptr && shader->IsSupported() ? shader->GetShaderLabShader() : nullptr;
        // The count is tested first, because the reference from GetActiveSubShader cannot stand
        // for a missing subshader.
        return form != nullptr && form->GetSubShaderCount() > 0 ? &form->GetActiveSubShader() : nullptr;
    }
};

ShaderClearQuad s_ClearQuad;
} // namespace ShaderClearQuadCpp

void InstallShaderClearQuad()
{
    SetClearQuadShader(&ShaderClearQuadCpp::s_ClearQuad);
}
