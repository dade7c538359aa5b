#pragma once
// NamedObject (class ID 130): the base of every asset class that carries its own name (materials,
// textures, meshes, text assets...). Game objects keep their own name and components use their game
// object's, so neither derives from it. The name is one serialized field, "m_Name".
//
// Threads: main thread (as every object's name).
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

class NamedObject : public EditorExtension
{
    QUARN_DECLARE_OBJECT(NamedObject, EditorExtension)
    // "m_Name" ("string"). Reading assigns the name under the String label; a converting read of
    // data that has no "m_Name" keeps the current name.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    NamedObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    // Empty when never set.
    const char* GetName() const override { return m_Name.c_str() != nullptr ? m_Name.c_str() : ""; }
    // A name equal to the current one leaves the stored text alone; any other is stored under the
    // object's own label. Null counts as empty.
    void SetName(const char* name) override;

    // The stored text (for tests of where its memory comes from).
    const ConstantString& GetNameString() const { return m_Name; }

protected:
    ~NamedObject() override = default;

private:
    ConstantString m_Name;
};
