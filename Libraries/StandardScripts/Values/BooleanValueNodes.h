#pragma once
// The library's boolean operator nodes over two boolean source nodes: and, or, exclusive or. Main thread.
#include "Libraries/StandardScripts/Values/TwoSourceValueNode.h"

namespace Ostrevan
{
using BooleanPairNode = TwoSourceValueNode<bool, bool, bool>;

class AndValueNode final : public BooleanPairNode
{
    SCRIPT_CLASS(AndValueNode, BooleanPairNode)

public:
    bool Combine(bool a, bool b) override { return a && b; }
};

class OrValueNode final : public BooleanPairNode
{
    SCRIPT_CLASS(OrValueNode, BooleanPairNode)

public:
    bool Combine(bool a, bool b) override { return a || b; }
};

class XorValueNode final : public BooleanPairNode
{
    SCRIPT_CLASS(XorValueNode, BooleanPairNode)

public:
    bool Combine(bool a, bool b) override { return a != b; }
};
} // namespace Ostrevan
