/*
 * Moves material values between the saved tables and a live ShaderPropertySheet. Applying
 * overwrites the sheet where it already holds the property under the same kind; filling from a
 * sheet or from other tables leaves existing entries alone. Texture references are resolved
 * through one installed function pointer while applying.
 */
#include "Runtime/Shaders/QuarnPropertySheet.h"

#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace QuarnPropertySheetCpp
{
SavedTextureResolver s_TextureResolver = nullptr;
} // namespace QuarnPropertySheetCpp

void SetSavedTextureResolver(SavedTextureResolver resolver)
{
    QuarnPropertySheetCpp::s_TextureResolver = resolver;
}

const ShaderTextureFacts* ResolveSavedTexture(int32_t textureInstanceID, ShaderTextureFacts& storage)
{
    // The returned pointer is the address of the caller's storage, so it is valid only as long as
    // that is.
    if (textureInstanceID == 0 || QuarnPropertySheetCpp::s_TextureResolver == nullptr)
        return nullptr;
    return QuarnPropertySheetCpp::s_TextureResolver(textureInstanceID, storage) ? &storage : nullptr;
}

void QuarnPropertySheet::ApplyToPropertySheet(ShaderPropertySheet& sheet) const
{
    // The kind is part of the test: a float saved under an id the sheet holds as a texture is
    // skipped and stays in the table.
    for (const auto& [id, value] : m_Floats)
        if (sheet.FindPropertyOffset(id, ShaderPropertyKind::Float) >= 0)
            sheet.SetFloat(id, 0, value);
    for (const auto& [id, color] : m_Colors)
        if (sheet.FindPropertyOffset(id, ShaderPropertyKind::Vector) >= 0)
            sheet.SetVector(id, Vector4f(color.r, color.g, color.b, color.a), 0);
    for (const auto& [id, env] : m_TexEnvs)
        if (sheet.FindPropertyOffset(id, ShaderPropertyKind::Texture) >= 0)
        {
            ShaderTextureName name(id);
            ShaderTextureFacts facts;
            // A null result is still passed on, so scale and offset go to the sheet even without a
            // texture.
            sheet.SetTextureWithScaleOffset(name, ResolveSavedTexture(env.m_Texture.instanceID, facts),
                                            Vector4f(env.m_Scale.x, env.m_Scale.y, env.m_Offset.x, env.m_Offset.y));
        }
}

bool QuarnPropertySheet::AddPropertiesFromSheet(const ShaderPropertySheet& sheet)
{
    bool added = false;
    // emplace reports false for a key already present, so only a real insertion sets added.
    for (int32_t i = sheet.GetKindStart(ShaderPropertyKind::Float); i < sheet.GetKindEnd(ShaderPropertyKind::Float); ++i)
        added |= m_Floats.emplace(sheet.GetName(i), sheet.GetFloat(i)).second;
    for (int32_t i = sheet.GetKindStart(ShaderPropertyKind::Vector); i < sheet.GetKindEnd(ShaderPropertyKind::Vector);
         ++i)
    {
        if ((sheet.GetDescriptor(i) & ShaderPropertySheet::kCompanionFlag) != 0 || m_Colors.count(sheet.GetName(i)) != 0)
            continue;
        const Vector4f v = sheet.GetVector(i);
        m_Colors.emplace(sheet.GetName(i), ColorRGBAf(v.x, v.y, v.z, v.w));
        added = true;
    }
    for (int32_t i = sheet.GetKindStart(ShaderPropertyKind::Texture);
         i < sheet.GetKindEnd(ShaderPropertyKind::Texture); ++i)
    {
        if (m_TexEnvs.count(sheet.GetName(i)) != 0)
            continue;
        // m_Texture stays at its default here. A negative index keeps scale (1, 1) and offset (0,
        // 0); a stored (2, 2, 0.5, 0) gives scale (2, 2) and offset (0.5, 0).
        QuarnTexEnv env;
        const auto* record = reinterpret_cast<const ShaderTextureProperty*>(sheet.GetValueData(i));
        if (record->scaleOffsetIndex >= 0)
        {
            const Vector4f st = sheet.GetTextureScaleOffset(record->scaleOffsetIndex);
            env.m_Scale = Vector2f(st.x, st.y);
            env.m_Offset = Vector2f(st.z, st.w);
        }
        m_TexEnvs.emplace(sheet.GetName(i), env);
        added = true;
    }
    return added;
}

void QuarnPropertySheet::AddPropertiesFrom(const QuarnPropertySheet& other)
{
    // Range insert skips keys already present, so of several sources the one added first wins.
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void QuarnPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
