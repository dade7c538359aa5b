#pragma once
// AudioToolkitGenericBase<T, Base>: the audio toolkit's generic step between its list-holding singleton
// base (Base, a later library's) and its concrete classes; it adds nothing and constructs only its base.
namespace Veldtype
{
template <class T, class Base> class AudioToolkitGenericBase : public Base
{
public:
    AudioToolkitGenericBase() : Base() {}
};
} // namespace Veldtype
