#pragma once
// Checks shared by the transform tests: the hierarchy record's invariants against the tree of
// m_Father / m_Children, and world values recomputed naively through the father pointers.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <string>

class Transform;

// Empty when the tree of `root` and its hierarchy record agree (chain = depth-first order of the
// children, subtree sizes, parent slots, owners, free chain); otherwise what is wrong.
std::string DescribeHierarchyFaults(Transform& root);
// World position and rotation composed level by level through m_Father from the local values.
Vector3f NaiveWorldPosition(Transform& transform);
Quaternionf NaiveWorldRotation(Transform& transform);
// Rotations q and -q are the same rotation.
bool SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance);
