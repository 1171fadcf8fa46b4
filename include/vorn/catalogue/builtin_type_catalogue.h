#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>

// What the provider of this module's built-in types understands: its class, the picture list that the user interface
// hands it, and the places of the user interface for which ITypeCatalogue::getTypes lists types.

namespace vorn {

/// The provider of the built-in types: primitive types, collections, presentation types, standard periods and five
/// system enumerations. It is registered under ITypeCatalogue's IID as category, so the catalogue multicaster asks it.
inline constexpr GUID kTypeCatalogueClsid = "010e2556-449e-41dd-93e2-05011baaded5"_guid;

/// The pictures of types, owned by the user interface. A provider gets it through ITypeCatalogueSetup::setObject with
/// this IID as the kind.
struct VORN_API ITypePictureList : IUnknown {
  static constexpr GUID kIid = "476956f8-d461-4735-8b79-9c6385a13c19"_guid;

  /// The picture that the list keeps under `index`; null for none.
  virtual void getPicture(InterfacePtr<IUnknown>& out, int32_t index) = 0;
};

// The places of the user interface. The built-in provider lists types for those marked with a star; a provider of
// another module may use any of them.
inline constexpr GUID kUserDefinedTypeInfoCategory = "1a40e49c-b9e4-436b-9de9-fe13ba9a4c15"_guid;             // *
inline constexpr GUID kMobileAppTypeInfoCategory = "6b218fa4-b3bc-4e2e-bc78-c9cf64cc929b"_guid;               // *
inline constexpr GUID kUserNonAvailableColumnCategory = "860b09d6-4ff5-4419-a053-1c1bee2203e8"_guid;          // *
inline constexpr GUID kUserDefinedTypeInfoCategory833 = "d17e989d-ecef-4f6b-86e0-a6a9a4f48c0a"_guid;          // *
inline constexpr GUID kChoiceParametersTypeInfoCategory = "6a418f3b-3463-4589-8e95-c47139027b2e"_guid;        // *
inline constexpr GUID kFormSerializableValuesTypeInfoCategory = "0b6759d7-0d6f-40a1-9bd1-6acd50bae9ff"_guid;  // *
inline constexpr GUID kUndefTypesetTypeInfoCategory = "9b738855-1899-4d43-b02e-2fb494ca374a"_guid;
inline constexpr GUID kCanUseChoiceParametersTypeInfoCategory = "afef5345-207d-4dfa-805d-70e1846c4c88"_guid;
inline constexpr GUID kEventSourceTypeInfoCategory = "c4cb274a-49b6-4184-bab5-62de0bcf2449"_guid;
inline constexpr GUID kTabularPartTypeInfoCategory = "818af363-a07c-4510-941a-7f5aad93ea39"_guid;
inline constexpr GUID kCommandParamRefTypeInfoCategory = "a8766f38-d70c-4447-b7a3-d9a74de5f986"_guid;
inline constexpr GUID kCommandParamObjTypeInfoCategory = "c0271914-60e6-4f49-bc82-96d8097b5df9"_guid;
inline constexpr GUID kDynamicListTypeInfoCategory = "355da7f0-c77b-450f-ad7c-12209fa7a918"_guid;
inline constexpr GUID kDsgnTimeAvailTypeInfoCategory = "4a072767-cc39-4985-bd67-4f99b7a5818d"_guid;  // *
inline constexpr GUID kRecordSetTypeInfoCategory = "b651a56f-3994-44a3-8ce0-6081e12a19fe"_guid;
inline constexpr GUID kLogFormNestedPropertiesDisabledTypeInfoCategory =
    "4fae810a-081e-42c1-82d4-f8dae4adf854"_guid;                                            // *
inline constexpr GUID kEditTypeInfoCategory = "bd8a06bb-de3f-410b-803d-27f13479a3b0"_guid;  // *
inline constexpr GUID kApplicationDataEnumTypeInfoCategory = "4c8c9cc9-3026-428c-a625-5cbdea23fd1a"_guid;
inline constexpr GUID kRadioButtonTypeInfoCategory = "becee70c-64a2-4d63-8ee0-777e83def42e"_guid;  // *
inline constexpr GUID kGridTypeInfoCategory = "bf050487-e23a-47cb-9f88-85f6dc961917"_guid;         // *
inline constexpr GUID kSysFormControllerTypeInfoCategory = "486e20d2-7606-4bed-8e67-98e36e74d915"_guid;
inline constexpr GUID kLogFormControllerTypeInfoCategory = "037f0235-6cbe-42ac-bffd-8d452c173fa2"_guid;
inline constexpr GUID kApplicationDataRefTypeInfoCategory = "5216538c-4670-4e5e-92e9-e0c6d20f57de"_guid;
inline constexpr GUID kClientTypeInfoCategory = "4c208938-a558-4ba0-8abb-4e8f6d42809d"_guid;  // *
inline constexpr GUID kFormTypeInfoCategory = "358a34c3-7822-4bfa-a847-a1434728d4cb"_guid;    // *
inline constexpr GUID kMetadataWithCtorTypeInfoCategory = "b9af8cda-ad79-46eb-9f37-6f9ba7b9d22b"_guid;
inline constexpr GUID kFormControllerTypeInfoCategory = "dd283550-1cbc-4be6-9194-a665ce86142a"_guid;
inline constexpr GUID kLogFormTypeInfoCategory = "cdb3cbe9-6612-4e4f-80df-1bbf3b8ec6da"_guid;        // *
inline constexpr GUID kSessionParamsTypeInfoCategory = "b48d4a8d-e04d-49c4-9c31-763044c7a203"_guid;  // *
inline constexpr GUID kEDBResourceTypeInfoCategory = "27ed3f3a-995f-4f95-be3d-a3aec911a72a"_guid;    // *
inline constexpr GUID kMetadataTypeInfoCategory = "bf931205-c5ff-4996-bd8a-8c77b8efd2e0"_guid;
inline constexpr GUID kApplicationDataTypeInfoCategory = "581514e3-9ee9-47ae-b66d-63c86f9a0c1c"_guid;
inline constexpr GUID kEDBPropertyTypeInfoCategory = "a1ac4453-cb64-4020-b48e-371a99d1eba5"_guid;  // *
inline constexpr GUID kResourceTypeInfoCategory = "d6d32436-391c-429a-8350-0c8e25ea99ec"_guid;     // *
inline constexpr GUID kEDBDimensionTypeInfoCategory = "b46c2de4-bc57-41e0-817b-d78f709c5658"_guid;
inline constexpr GUID kEDBDimensionTableTypeInfoCategory = "79cf9006-a3d9-4beb-a2ad-88d8cf2cceb6"_guid;  // *
inline constexpr GUID kPropertyTypeInfoCategory = "30e571bc-a897-4a78-b2e5-1ea6d48b5742"_guid;           // *

}  // namespace vorn
