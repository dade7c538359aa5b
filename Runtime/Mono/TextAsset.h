#pragma once
// TextAsset (class ID 49): an opaque block of bytes from the data files that game code reads as
// text or bytes (tables, configuration). The bytes may hold any values, zero included; the block
// is immutable for script code. The script asset derives from it.
//
// Threads: main thread (loading threads read it before it is registered).
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"

class TextAsset : public NamedObject
{
    QUARN_DECLARE_OBJECT(TextAsset, NamedObject)
    // NamedObject's fields, then "m_Script" ("string", meta 0x4000001: hidden, the string aligned).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    TextAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    const core::string& GetScript() const { return m_Script; }
    void SetScript(const core::string& bytes) { m_Script.assign(bytes.data(), bytes.size()); }

protected:
    ~TextAsset() override = default;

private:
    core::string m_Script{kMemString};
};
