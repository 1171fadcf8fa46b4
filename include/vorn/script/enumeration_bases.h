#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <vorn/script/context_bases.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/name_lookup.h>
#include <vorn/script/value_bases.h>

// The four kinds of object behind an enumeration. EnumerationClass puts them together from a table; derive from them
// only for an enumeration that a table can't describe.

namespace vorn {

/// What the name of an enumeration object's type begins with.
inline constexpr Term kEnumFactoryTypeTerm{u"Enum", u"Перечисление"};

class VORN_API EnumValItem {
 public:
  EnumValItem() = default;
  EnumValItem(int32_t value, const Term& terms, bool deprecated) : EnumValItem(value, terms, {}, deprecated) {}

  /// The `presentations` are two more names of the item, not the text that it shows.
  EnumValItem(int32_t value, const Term& terms, const Term& presentations, bool deprecated);

  int32_t value() const noexcept { return value_; }
  bool deprecated() const noexcept { return deprecated_; }

  /// The English and the Russian term, then the two presentations. Null for one that is empty, or another number.
  const char16_t* termString(int32_t alias) const noexcept;

 private:
  static constexpr int32_t kAliasCount = 4;

  int32_t value_ = 0;  // First, because native code reads the number at IValue::getDataPtr().
  WString names_[kAliasCount];
  bool deprecated_ = false;
};

/// Where the text of an item is, as load_module_wstring() takes it. The pointers are kept.
struct EnumValResource {
  const char* module = nullptr;
  const char* key = nullptr;  ///< Null if the item shows its name.
  bool expand = false;
};

inline constexpr const EnumValResource* kEmtyEnumValResource = nullptr;

/// The value of an item. It doesn't change once the enumeration is built.
class VORN_API EnumValValueBase : public ValueImplBase, public ISerializableValue, public IEmptyCheck {
 public:
  using Interfaces = InterfaceList<IValue, ISerializableValue, IEmptyCheck>;

  // One of each, so that an InterfacePtr can hold this class.
  HRESULT QueryInterface(const IID& iid, void** out) override = 0;
  uint32_t AddRef() override = 0;
  uint32_t Release() override = 0;

  const EnumValItem& item() const noexcept { return item_; }
  void setResource(const EnumValResource& resource) noexcept { resource_ = resource; }

  /// The EnumValItem.
  const void* getDataPtr() override { return &item_; }

  /// The text of the resource or, if there is none, the item's name in the script language.
  bool getString(WString& out) override;

  bool isEqual(IValue* other) override;
  int32_t hashCode() override { return item_.value(); }
  void serialize(IOutPersistenceStorage* storage) override;
  bool isDefaultValue() override { return false; }

 protected:
  explicit EnumValValueBase(EnumValItem item) noexcept : item_(std::move(item)) {}

 private:
  EnumValItem item_;
  EnumValResource resource_;
};

/// The type of the items. It makes no values itself, but asks the enumeration object; without that it gives null.
class VORN_API EnumValTypeBase : public ObjectTypeVorn, public IValueDeserializer, public IEnumValType {
 public:
  using Interfaces = InterfaceList<IType, IValueDeserializer, IEnumValType>;

  bool isValueMutable() override { return false; }
  bool hasCtor(uint32_t) override { return false; }

  /// These two give Undefined for a number that no item has.
  InterfacePtr<IValue> createIValue() override;
  InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) override;

  InterfacePtr<IEnumValFactory> enumValFactory() override;

 protected:
  EnumValTypeBase(const GUID* factoryClsid, int32_t defaultValue) noexcept
      : factoryClsid_(*factoryClsid), defaultValue_(defaultValue) {}

 private:
  InterfacePtr<IValue> valueOf(int32_t number);

  GUID factoryClsid_;
  int32_t defaultValue_;
};

/// Marks, for other modules, a type whose object only offers constants.
struct VORN_API IConstantSetType : IUnknown {
  static constexpr GUID kIid = "58580c88-ef79-4764-86fd-2015839c9f96"_guid;
};

/// The type of the enumeration object, which it asks about the members.
class VORN_API EnumValFactoryTypeBase : public ObjectTypeVorn,
                                        public ForwardingDefinition<IContextDef>,
                                        public IConstantSetType,
                                        public ContextDefExtBase {
 public:
  using Interfaces = InterfaceList<IType, IContextDef, IConstantSetType, IContextDefExt>;

  const char16_t* getTypeString(int32_t language) override;
  bool isValueMutable() override { return false; }

  /// The enumeration object.
  InterfacePtr<IValue> createIValue() override;

  void getCollectionItemInfo(ContextValueInfo&) override {}
  void getPropInfo(int32_t prop, ContextValueInfo& info) override;
  void getMethodReturnInfo(int32_t, ContextValueInfo&) override {}
  int32_t getCtrParamInfos(int32_t, ContextVariantInfo*) override { return 0; }
  int32_t getMethodParamInfos(int32_t, int32_t, ContextVariantInfo*) override { return 0; }
  int32_t getEventParamInfos(int32_t, ContextVariantInfo*) override { return 0; }
  bool getPropCatagory(int32_t prop, Category category) override;

 protected:
  /// That class has one object in each process.
  explicit EnumValFactoryTypeBase(const GUID* factoryClsid) noexcept : factoryClsid_(*factoryClsid) {}

  /// Makes the type's names from those of the enumeration, by putting kEnumFactoryTypeTerm before them. A null or empty
  /// argument leaves its name as it is. The second pair is only kept.
  void __initEnumValFactoryType(const char16_t* english, const char16_t* russian, const char16_t* english2,
                                const char16_t* russian2);

 private:
  IContextDef* getExternalContextDef() final;
  IContextDefBase& describedDefinition() final { return *this; }

  GUID factoryClsid_;
  WString englishName_;
  WString russianName_;
  WString secondEnglishName_;
  WString secondRussianName_;
};

/// The enumeration object. Once it is built, any thread may use it.
class VORN_API EnumValFactoryBase : public ValueImplBase,
                                    public ContextVorn,
                                    public ICopyableValue,
                                    public IEnumValueSource,
                                    public IEnumValFactory,
                                    public ContextDefExtBase {
 public:
  using Interfaces =
      InterfaceList<IValue, IContext_, ICopyableValue, IEnumValueSource, IEnumValFactory, IContextDefExt>;

  // The items are the properties; the enumerator walks them without asking these.
  int32_t getNProps() final;
  const char16_t* getPropName(int32_t prop, int32_t alias) override;
  bool isPropWritable(int32_t) override { return false; }
  int32_t findProp(std::u16string_view name) override;
  int32_t findMethod(std::u16string_view name) override;
  IContextDef* getIContextDef() override { return this; }
  bool getPropVal(int32_t prop, GenericValue& out) final;

  InterfacePtr<IUnknown> copy() override;

  /// The enumerator refuses to skip to the end or past it, and then stays where it is.
  void createEnumerator(IEnumValue** out) override;

  Value getValue(int32_t number) override;
  Value getDefaultValue() override;
  void getValues(std::vector<Value>& out) override;

  bool getPropCatagory(int32_t prop, Category category) override;

 protected:
  /// Takes the items in their order; there is at least one. Call it once, from the constructor of the final class.
  void setValues(std::vector<InterfacePtr<EnumValValueBase>> values);

 private:
  IContextDefBase& describedDefinition() final { return *this; }

  /// Null if there is no such item.
  EnumValValueBase* valueAt(int32_t prop) const noexcept;
  EnumValValueBase* valueNumbered(int32_t number) const noexcept;

  _ContextDefCached names_;
  std::vector<InterfacePtr<EnumValValueBase>> values_;
  std::vector<EnumValValueBase*> valuesByNumber_;
};

}  // namespace vorn
