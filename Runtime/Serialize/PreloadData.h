#pragma once
// PreloadData (class ID 150): the list of assets a data file wants loaded before anything else of
// it is used. The first object of "globalgamemanagers.assets" is one; the game-manager loading
// reads its assets ahead of the whole file. Scene loading adds the rest of its record later.
//
// Threads: main thread, or a loading thread while it is being read.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadData final : public NamedObject
{
    QUARN_DECLARE_OBJECT(PreloadData, NamedObject)
    // The name, then "m_Assets" ("vector" of "PPtr<Object>").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    bool QueryExemptFlag() const override { return true; }

    const dynamic_array<PPtr<Object>>& GetAssets() const { return m_Assets; }
    dynamic_array<PPtr<Object>>& GetAssets() { return m_Assets; }

protected:
    ~PreloadData() override = default;

private:
    dynamic_array<PPtr<Object>> m_Assets{kMemSerialization};
};
