#pragma once

// Whole-tree comparison of property lists, whatever the objects' order and sharing in each.

#include "platform/foundation/PropertyList.h"

namespace kelvane {

// Whether the values at `a` in `first` and at `b` in `second` are the same tree: the same kinds,
// exactly the same values (reals and dates by their bits, integers with their width), strings
// and data byte for byte, and containers with the same items in the same order, all the way down.
// Walks with a stack of its own, so any depth compares.
bool sameTree(const PropertyList& first, PropertyList::Index a, const PropertyList& second,
              PropertyList::Index b);

}  // namespace kelvane
