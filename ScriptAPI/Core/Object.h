#pragma once
// QuarnEngine.Object: the root of every script-side engine class (components, game objects, assets), the
// script wrapper of one native engine object. Its one field, m_CachedPtr, holds the native object's address:
// the engine writes it when it attaches the wrapper and zeroes it when it destroys the native object, and
// finds it by name at offset 16 (the first field). Liveness, equality with null, the truth value and the
// instance ID are read from that field alone, without a native call; everything else goes to the engine
// through a native. Any thread for the liveness reads (the field is read without synchronisation); the
// natives belong to the main thread.
#include "ScriptAPI/Core/MathValueTypes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class Transform;

namespace Detail
{
// typeof(T) without a counted reference: type objects live for the process.
template <class T> System::Type* CachedTypeOf()
{
    static System::Type* const s_Type = ScriptRuntime::ClassOf<T>()->GetSystemType();
    return s_Type;
}
} // namespace Detail

// Which parts of the editor and of saving leave an object out; passed through to the engine, which keeps
// 7 bits.
enum class HideFlags : int32_t
{
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class Object : public System::Object
{
    SCRIPT_CLASS(Object, System::Object)

public:
    // Engine-null semantics for Ref<T>: a reference whose native object is gone tests null.
    using ScriptNullSemantics = void;
    SCRIPT_HIDDEN bool IsNativeObjectGone() const { return m_CachedPtr == nullptr; }

    void* GetCachedPtr() const { return m_CachedPtr; }

    // 0 for an object whose native object is gone; read from the native object directly.
    int32_t GetInstanceID();
    bool Equals(System::Object* other) override;
    ScriptRuntime::Ref<System::String> ToString() override;

    // Both null: equal. Both set: the same script object (liveness plays no part). One null: equal
    // when the other's native object is gone.
    static bool CompareEngineObjects(ScriptRuntime::Ref<Object> lhs, ScriptRuntime::Ref<Object> rhs);
    static bool IsNativeObjectAlive(ScriptRuntime::Ref<Object> o);
    static bool op_Equality(ScriptRuntime::Ref<Object> x, ScriptRuntime::Ref<Object> y);
    static bool op_Inequality(ScriptRuntime::Ref<Object> x, ScriptRuntime::Ref<Object> y);
    // The truth value: a reference whose native object is alive.
    static bool op_Implicit(ScriptRuntime::Ref<Object> exists);

    ScriptRuntime::Ref<System::String> get_name();
    void set_name(ScriptRuntime::Ref<System::String> value);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags value);

    static ScriptRuntime::Ref<Object> Instantiate(ScriptRuntime::Ref<Object> original);
    static ScriptRuntime::Ref<Object> Instantiate(ScriptRuntime::Ref<Object> original, Vector3 position,
                                                  Quaternion rotation);
    static ScriptRuntime::Ref<Object> Instantiate(ScriptRuntime::Ref<Object> original, Vector3 position,
                                                  Quaternion rotation, ScriptRuntime::Ref<Transform> parent);
    template <class T> static ScriptRuntime::Ref<T> Instantiate(const ScriptRuntime::Ref<T>& original)
    {
        return ScriptRuntime::Cast<T>(Instantiate(ScriptRuntime::Ref<Object>(original.Get())).Get());
    }
    // ArgumentException for a null reference (a destroyed object passes and fails in the native).
    static void CheckNullArgument(ScriptRuntime::Ref<System::Object> arg, ScriptRuntime::Ref<System::String> message);

    static void Destroy(ScriptRuntime::Ref<Object> obj, float t);
    static void Destroy(ScriptRuntime::Ref<Object> obj);
    static void DestroyImmediate(ScriptRuntime::Ref<Object> obj, bool allowDestroyingAssets);
    static void DestroyImmediate(ScriptRuntime::Ref<Object> obj);
    static void DontDestroyOnLoad(ScriptRuntime::Ref<Object> target);

    static ScriptRuntime::Ref<System::Array<Object>> FindObjectsOfType(ScriptRuntime::Ref<System::Type> type);
    static ScriptRuntime::Ref<Object> FindObjectOfType(ScriptRuntime::Ref<System::Type> type);
    static ScriptRuntime::Ref<Object> FindObjectFromInstanceID(int32_t instanceID);
    template <class T> static ScriptRuntime::Ref<T> FindObjectOfType()
    {
        ScriptRuntime::Ref<Object> found = FindObjectOfType(ScriptRuntime::TypeOf<T>());
        return ScriptRuntime::Cast<T>(found.Get());
    }

    // The byte offset of the instance ID inside every native engine object; -1 until first asked.
    static inline int32_t OffsetOfInstanceIDInCPlusPlusObject = -1;

protected:
    // Raises QuarnEngine.QuarnException with the message.
    SCRIPT_HIDDEN [[noreturn]] static void RaiseEngineException(const char* message);

private:
    void* m_CachedPtr = nullptr;
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::HideFlags)
