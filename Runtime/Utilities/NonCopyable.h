#pragma once
// Base of classes whose objects have an identity (handlers, open files): copying one would give
// two owners of the same state. Derive privately.

class NonCopyable
{
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};
