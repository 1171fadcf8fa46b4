#pragma once

#include <vorn/collections/key_and_value.h>
#include <vorn/collections/value_collection.h>
#include <vorn/script/context.h>
#include <vorn/script/enumerator.h>

// Ready-made enumerators for any collection: create the class, attach it, and query it for IEnumValue. Attaching puts
// it before the first element. Until then it has none.

namespace vorn {

inline constexpr GUID kCollectionEnumeratorClsid = "4f226ce1-b9ab-11d5-a3c1-0050bae0a776"_guid;
inline constexpr GUID kContextEnumeratorClsid = "b641f29b-c031-4375-9e66-fed5fb51d593"_guid;
inline constexpr GUID kPairListEnumeratorClsid = "0342ac9d-ee78-4f88-847f-a3c8b97fa68d"_guid;

/// Walks a collection by index, and sees the changes made to it meanwhile.
struct VORN_API IEnumCollectionInit : IUnknown {
  static constexpr GUID kIid = "4f226ce0-b9ab-11d5-a3c1-0050bae0a776"_guid;

  virtual void attach(IValueCollection* collection) = 0;
};

/// The same for the values of an object's properties. A property that can't be read makes that one step answer false.
struct VORN_API IEnumContextInit : IUnknown {
  static constexpr GUID kIid = "5d88288a-1493-415d-9e96-77940d038fae"_guid;

  virtual void attach(IContext_* context) = 0;
};

/// Walks a list of pairs, and hands out a copy of each as it is when it is reached.
struct VORN_API IEnumPairListInit : IUnknown {
  static constexpr GUID kIid = "eecf5478-6181-4b15-a6ee-b96358db67af"_guid;

  /// Takes the pairs out of `list`.
  virtual void attach(PairList& list) = 0;
};

/// From the current process; null if there is no process or it can't make one.
VORN_API InterfacePtr<IEnumCollectionInit> create_collection_enumerator();

}  // namespace vorn
