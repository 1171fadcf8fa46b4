#pragma once

#include <vorn/collections/enumerators.h>

namespace vorn {

// The enumerators of the built-in collections, which need no process.
InterfacePtr<IEnumValue> enumerate(IValueCollection& collection);
InterfacePtr<IEnumValue> enumerate(PairList pairs);

}  // namespace vorn
