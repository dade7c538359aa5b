#pragma once
// PreloadData (class ID 150): the list of assets a data file wants loaded before anything else of
// it is used, and the names of the asset bundles its scene depends on. Every shared-assets file
// (and "globalgamemanagers.assets") holds one at local identifier 1: the game-manager loading and
// the scene load operation read its assets ahead of the whole file.
//
// Threads: main thread, or a loading thread while it is being read.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData final : public NamedObject
{
    QUARN_DECLARE_OBJECT(PreloadData, NamedObject)
    // The name, "m_Assets" ("vector" of "PPtr<Object>"), "m_Dependencies" ("vector" of strings),
    // "m_ExplicitDataLayout" (bool; false when a stored object lacks it).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    bool QueryExemptFlag() const override { return true; }

    const dynamic_array<PPtr<Object>>& GetAssets() const { return m_Assets; }
    dynamic_array<PPtr<Object>>& GetAssets() { return m_Assets; }
    // Replaces the list's content with the instance IDs of "m_Assets", in stored order.
    void GetAssets(dynamic_array<int32_t>& instanceIDs) const;
    const dynamic_array<core::string>& GetDependencies() const { return m_Dependencies; }
    dynamic_array<core::string>& GetDependencies() { return m_Dependencies; }
    bool GetExplicitDataLayout() const { return m_ExplicitDataLayout; }
    void SetExplicitDataLayout(bool value) { m_ExplicitDataLayout = value; }

protected:
    ~PreloadData() override = default;

private:
    dynamic_array<PPtr<Object>> m_Assets{kMemSerialization};
    dynamic_array<core::string> m_Dependencies{kMemSerialization};
    bool m_ExplicitDataLayout = false;
};
