#pragma once
// The reference-store rule: every store of a managed object reference into memory the engine holds
// (a field of an engine record, an out-parameter, a slot of an argument list) goes through
// ScriptingStoreReference, so a runtime that needs a write barrier gets one in a single place. The
// runtime in use counts no reference held in engine memory, so the store is a plain write and the
// slot owns nothing (slots of managed arrays are counted: store into them with ScriptingArraySetObject).
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

inline void ScriptingStoreReference(ScriptingObjectPtr* slot, ScriptingObjectPtr object)
{
    *slot = object;
}

// A managed reference kept in engine memory; every write goes through the reference store.
class ScriptingReferenceWrapper
{
public:
    ScriptingReferenceWrapper() = default;
    explicit ScriptingReferenceWrapper(ScriptingObjectPtr object) { Set(object); }

    ScriptingObjectPtr Get() const { return m_Object; }
    void Set(ScriptingObjectPtr object) { ScriptingStoreReference(&m_Object, object); }

private:
    ScriptingObjectPtr m_Object = nullptr;
};
