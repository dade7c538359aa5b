#pragma once
// Distances from the four edges of a rectangle (GUI borders, margins and padding), in pixels. Stored
// as the four ints "m_Left", "m_Right", "m_Top", "m_Bottom" in every transfer. Plain value, any thread.
#include <cstdint>

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kMayHoldReferences = false;
    static constexpr bool kIsMemcpyable = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Left, "m_Left");
        transfer.Transfer(m_Right, "m_Right");
        transfer.Transfer(m_Top, "m_Top");
        transfer.Transfer(m_Bottom, "m_Bottom");
    }

    friend bool operator==(const RectOffset& a, const RectOffset& b)
    {
        return a.m_Left == b.m_Left && a.m_Right == b.m_Right && a.m_Top == b.m_Top && a.m_Bottom == b.m_Bottom;
    }
};
