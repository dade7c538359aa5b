#pragma once
// The equality tests and hashes that hashed maps and sets of texts, 2D vectors and integer 2D vectors take,
// so they do not fall back on the generic default comparer. Stateless; each shares one instance made on
// first use. Texts compare ordinally (two missing texts are equal); vectors as the engine's ==, within a
// squared distance below 1e-10, so two near-equal vectors may compare equal yet hash apart, and a hashed
// container then keeps them as different keys. Any thread once made; make the instances on the main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/CollectionInterfaces.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class StringEqualityComparer : public System::Object,
                               public System::Collections::Generic::IEqualityComparer<System::String>
{
    SCRIPT_CLASS(StringEqualityComparer, System::Object)

public:
    static ScriptRuntime::Ref<StringEqualityComparer> get_Instance();

    using Object::Equals;
    using Object::GetHashCode;
    bool Equals(const ScriptRuntime::Ref<System::String>& a, const ScriptRuntime::Ref<System::String>& b) override;
    // A missing text raises NullReferenceException.
    int32_t GetHashCode(const ScriptRuntime::Ref<System::String>& text) override;

private:
    static inline ScriptRuntime::Ref<StringEqualityComparer> s_Instance;
};

class Vector2EqualityComparer : public System::Object,
                                public System::Collections::Generic::IEqualityComparer<QuarnEngine::Vector2>
{
    SCRIPT_CLASS(Vector2EqualityComparer, System::Object)

public:
    static ScriptRuntime::Ref<Vector2EqualityComparer> get_Instance();

    using Object::Equals;
    using Object::GetHashCode;
    bool Equals(const QuarnEngine::Vector2& a, const QuarnEngine::Vector2& b) override;
    int32_t GetHashCode(const QuarnEngine::Vector2& v) override;

private:
    static inline ScriptRuntime::Ref<Vector2EqualityComparer> s_Instance;
};

class Vector2IntEqualityComparer : public System::Object,
                                   public System::Collections::Generic::IEqualityComparer<QuarnEngine::Vector2Int>
{
    SCRIPT_CLASS(Vector2IntEqualityComparer, System::Object)

public:
    static ScriptRuntime::Ref<Vector2IntEqualityComparer> get_Instance();

    using Object::Equals;
    using Object::GetHashCode;
    bool Equals(const QuarnEngine::Vector2Int& a, const QuarnEngine::Vector2Int& b) override;
    int32_t GetHashCode(const QuarnEngine::Vector2Int& v) override;

private:
    static inline ScriptRuntime::Ref<Vector2IntEqualityComparer> s_Instance;
};
} // namespace Ostrevan
