#pragma once
// Small script classes the runtime's tests use: Node and Holder watch lifetimes; the rest are the shapes of
// script code whose registration the generator must read right (GeneratedRegistrationTests.cpp). The module
// "RuntimeTests.dll" is generated from this header (Tests/Generated/RuntimeTestScripts.cpp).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>
#include <vector>

namespace ScriptRuntimeTests
{
using ScriptRuntime::Ref;

// Counts destructor runs (the finaliser) so tests see exactly when objects die.
class Node : public System::Object
{
    SCRIPT_CLASS(Node, System::Object)

public:
    ~Node() override { ++s_Destroyed; }
    void Ctor(int32_t id)
    {
        Object::Ctor();
        m_Id = id;
    }

    Ref<Node> m_Next;          // traced
    Ref<System::Object> m_Any; // traced
    int32_t m_Id = 0;
    static inline int32_t s_Destroyed = 0;
};

// Holds references where the collector cannot see them (a std container, hidden from the runtime).
class Holder : public System::Object
{
    SCRIPT_CLASS(Holder, System::Object)

public:
    ~Holder() override { ++s_Destroyed; }
    SCRIPT_HIDDEN std::vector<Ref<Node>> m_Hidden;
    Ref<Node> m_Visible; // traced
    static inline int32_t s_Destroyed = 0;
};

class TagAttribute : public System::Attribute
{
    SCRIPT_CLASS(TagAttribute, System::Attribute)

public:
    void Ctor(Ref<System::String> text)
    {
        Attribute::Ctor();
        m_Text = text;
    }
    Ref<System::String> m_Text;
};

class RequiresAttribute : public System::Attribute
{
    SCRIPT_CLASS(RequiresAttribute, System::Attribute)

public:
    void Ctor(Ref<System::Type> type, int32_t count)
    {
        Attribute::Ctor();
        m_Type = type;
        m_Count = count;
    }
    Ref<System::Type> m_Type;
    int32_t m_Count = 0;
};

class IShape
{
    SCRIPT_INTERFACE(IShape)

public:
    virtual int32_t Corners() = 0;
};

class Square;

// Implements IShape; its Corners is sealed as a script method implementing an interface is.
class SCRIPT_ATTR(Requires(typeof(Square), 4)) Polygon : public System::Object, public IShape
{
    SCRIPT_CLASS(Polygon, System::Object)

public:
    int32_t Corners() override { return 0; }
    virtual int32_t Sides() { return 0; }
    Ref<Square> m_Simplest; // a class registered later
};

// Re-implements IShape (C++ cannot list it again: overriding its method says so) and overrides Sides.
class Square : public Polygon
{
    SCRIPT_CLASS(Square, Polygon)

public:
    int32_t Corners() override { return 4; }
    SCRIPT_ATTR(Tag("four")) int32_t Sides() override { return 4; }
    static constexpr int32_t kRightAngles = 4;
};

// A nested class, a nested enum and names C++ cannot spell.
class Outer : public System::Object
{
    SCRIPT_CLASS(Outer, System::Object)

public:
    enum class Kind : uint8_t
    {
        Plain,
        Fancy,
    };

    class Inner : public System::Object
    {
        SCRIPT_CLASS(Inner, System::Object)

    public:
        Kind m_Kind = Kind::Plain;
    };

    SCRIPT_NAME("<Count>k__BackingField") int32_t m_CountBackingField = 0; // an auto-property's field
    SCRIPT_NAME("operator") int32_t Operate() { return 1; }                // a C++ keyword
};

// A script class outside every script namespace.
class SCRIPT_NAMESPACE("") Loose : public System::Object
{
    SCRIPT_CLASS(Loose, System::Object)
};

// What reflection looks through: members of every access along a base chain, statics, overloads, an
// override, by-reference parameters and attributes on classes and methods.
class SCRIPT_ATTR(Tag("animal")) SCRIPT_ATTR(Requires(typeof(Polygon), 1)) Animal : public System::Object
{
    SCRIPT_CLASS(Animal, System::Object)

public:
    SCRIPT_ATTR(Tag("speak")) virtual int32_t Speak() { return 1; }
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    float Add(float a, float b) { return a + b; }
    Ref<System::String> Describe(Ref<Animal> other, int32_t times)
    {
        return System::String::FromUtf8(std::to_string(other->m_Legs * times));
    }
    void Double(int32_t& value) { value *= 2; }
    void Adopt(ScriptRuntime::Out<Ref<Animal>> child) { child = ScriptRuntime::New<Animal>(); }
    void Fail() { ScriptRuntime::ThrowInvalidOperation("failed on purpose"); }
    static int32_t Count(Ref<System::String> text) { return text.IsNull() ? -1 : text->GetLength(); }

    int32_t m_Legs = 4;
    static inline int32_t s_Population = 0;

protected:
    int32_t Breathe() { return 2; }
    static int32_t Census() { return 3; }
    int32_t m_Lungs = 2;

private:
    int32_t Sleep() { return 8; }
    int32_t m_Secret = 7;
};

class SCRIPT_ATTR(Tag("dog")) Dog : public Animal
{
    SCRIPT_CLASS(Dog, Animal)

public:
    int32_t Speak() override { return 2; }
    int32_t Fetch() { return m_Legs * 10; }
};

// A value type with a method (its self is the value's data).
struct Paw
{
    SCRIPT_STRUCT(Paw)
    int32_t Toes() const { return m_Toes; }
    int32_t m_Toes;
};

// A class template: each instance registers on its first use ("Link`1" with its argument).
template <class T> class Link : public System::Object
{
    SCRIPT_CLASS(Link, System::Object)

public:
    T Get() { return m_Value; }

    T m_Value{};
    Ref<Link<T>> m_Next; // traced in every instance
};

// A class deriving from an instance registers in the module's list, over that instance.
class CountedLink : public Link<int32_t>
{
    SCRIPT_CLASS(CountedLink, Link<int32_t>)

public:
    Ref<Link<float>> m_Other;
    int32_t m_Count = 0;
};

// A template over the class deriving from it (a per-class registry of the last one made).
template <class T> class LastMade : public System::Object
{
    SCRIPT_CLASS(LastMade, System::Object)

public:
    static inline Ref<T> s_Last;
};

// Registers before its base instance knows its argument: the instance gets it once it exists.
class SelfCounted : public LastMade<SelfCounted>
{
    SCRIPT_CLASS(SelfCounted, LastMade<SelfCounted>)
};

// The module "RuntimeTests.dll"; once, after the runtime started.
void RegisterTestClasses();
} // namespace ScriptRuntimeTests

SCRIPT_ENUM(ScriptRuntimeTests::Outer::Kind)

#include "StandIns/ScriptRuntime/Tests/Generated/TestClasses.h" // the class templates' descriptions
