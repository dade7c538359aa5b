#pragma once
// QuarnPropertySheet: the stored values of a material ("m_SavedProperties"): texture bindings with
// their scale and offset, floats and colours, each table ordered by property id. The live sheet a
// draw reads is built from the shader's defaults and then overwritten from these tables. In files the
// keys are property names (ids are handed out per run), written sorted by name so the bytes do not
// depend on the order ids were made in; on reading the first of two equal names wins.
//
// Threads: main thread (owned by its material).
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderTextureFacts.h"

#include <cstdint>
#include <map>
#include <type_traits>

class ShaderPropertySheet;

struct QuarnTexEnv
{
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};
    ShaderTextureReference m_Texture;

    static const char* GetTypeString() { return "QuarnTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

// The binding facts of the texture behind a saved reference, written to `facts`; false for none or
// a destroyed one. Textures live in a higher layer, which installs the resolver at graphics start-up.
using SavedTextureResolver = bool (*)(int32_t textureInstanceID, ShaderTextureFacts& facts);
void SetSavedTextureResolver(SavedTextureResolver resolver);
// `storage` filled and returned; null for none, for a destroyed texture and without a resolver.
const ShaderTextureFacts* ResolveSavedTexture(int32_t textureInstanceID, ShaderTextureFacts& storage);

class QuarnPropertySheet
{
public:
    using TexEnvMap = std::map<int32_t, QuarnTexEnv>;
    using FloatMap = std::map<int32_t, float>;
    using ColorMap = std::map<int32_t, ColorRGBAf>;

    static const char* GetTypeString() { return "QuarnPropertySheet"; }
    static constexpr int32_t kVersion = 3;

    // Saved values whose property the sheet holds under the same kind are written into it.
    void ApplyToPropertySheet(ShaderPropertySheet& sheet) const;
    // Every property of the sheet the tables lack is added with the sheet's value; true when any was.
    bool AddPropertiesFromSheet(const ShaderPropertySheet& sheet);
    // Every entry of the other tables that these lack is copied.
    void AddPropertiesFrom(const QuarnPropertySheet& other);
    void Clear();

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferTable(m_TexEnvs, transfer, "m_TexEnvs");
        TransferTable(m_Floats, transfer, "m_Floats");
        TransferTable(m_Colors, transfer, "m_Colors");
    }

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;

private:
    template <class Value, class TransferFunction>
    static void TransferTable(std::map<int32_t, Value>& table, TransferFunction& transfer, const char* name)
    {
        if constexpr (TransferFunction::IsRemapping())
        {
            if constexpr (std::is_same_v<Value, QuarnTexEnv>)
                for (auto& entry : table)
                    transfer.Transfer(entry.second.m_Texture, "data");
            return;
        }
        else
        {
            // By name (a std::map keeps them sorted byte-wise), so the bytes do not depend on ids.
            std::map<core::string, Value> byName;
            if constexpr (TransferFunction::IsWriting())
                for (const auto& [id, value] : table)
                    byName.emplace(core::string(FastPropertyName::GetName(id)), value);
            transfer.Transfer(byName, name);
            if constexpr (TransferFunction::IsReadingAny())
            {
                table.clear();
                for (auto& [key, value] : byName)
                    table.emplace(FastPropertyName::ToID(key.c_str()), value);
            }
        }
    }
};
