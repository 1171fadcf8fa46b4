#pragma once

#include <concepts>
#include <optional>

#include <vorn/base/com/implements.h>
#include <vorn/scom/class_map.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/name_lookup.h>
#include <vorn/script/type_table.h>
#include <vorn/script/value_bases.h>

// A script type is a class with its methods, one table and one line:
//
//     constexpr GUID kCounterTypeId = "a2fbcfaf-e26b-49bd-8d1d-eea0aa659db3"_guid;  // the type's own, for good
//     constexpr Term kStartTerm{u"Start", u"Начало"};
//     constexpr Term kStepTerm{u"Step", u"Шаг"};
//
//     class Counter final : public ScriptObject<Counter> {
//      public:
//       static const TypeTable kType;
//
//      private:
//       void start(Arguments& args) { total_ = defined(args, 0) ? get_index(args, 0) : 0; }
//       void add(size_t step) { total_ += step; }
//       size_t total() const { return total_; }
//
//       size_t total_ = 0;
//     };
//
//     constinit const TypeTable Counter::kType{
//         .name = {u"Counter", u"Счетчик"},
//         .id = kCounterTypeId,
//         .constructors = {{constructor<&Counter::start>, {optional(kStartTerm, kNumberTypeId)}}},
//         .properties = {{{u"Total", u"Итог"}, kNumberTypeId, getter<&Counter::total>}},
//         .methods = {{{u"Add", u"Добавить"}, procedure<&Counter::add>, {optional(kStepTerm, kNumberTypeId, 1)}}},
//     };
//
//     const ScriptClass<Counter> kCounterClass;
//
// See docs/script_types.md.

namespace vorn {

/// A context that serves its members from a table. An object whose members change at run time overrides the operations
/// concerned, and getIContextDef().
class VORN_API TableContext : public IContextExtImplBase {
 public:
  bool getPropVal(int32_t prop, GenericValue& out) override;
  bool setPropVal(int32_t prop, const GenericValue& value) override;

  /// A required argument that is missing throws as one of the wrong type does.
  bool call(int32_t method, GenericValue* result, Arguments& args) override;

 protected:
  virtual const TypeTable& typeTable() = 0;

  // The three operations, for a derived class that knows its table without asking.

  bool getPropIn(const TypeTable& table, int32_t prop, GenericValue& out) {
    const Property* row = detail::row_at(table.properties, prop);
    return row && row->get && row->get(*this, out);
  }

  bool setPropIn(const TypeTable& table, int32_t prop, const GenericValue& value) {
    const Property* row = detail::row_at(table.properties, prop);
    return row && row->set && row->set(*this, value);
  }

  bool callIn(const TypeTable& table, int32_t method, GenericValue* result, Arguments& args) {
    const Method* row = detail::row_at(table.methods, method);
    if (!row || !row->body.invoke) return false;
    if (args.size() < row->params.size()) return callWithDefaults(*row, result, args);
    return row->body.invoke(*this, result, args);
  }

 private:
  bool callWithDefaults(const Method& method, GenericValue* result, const Arguments& given);
};

/// The base of a value without members. `Derived` has `static const TypeTable kType`; `Entries` are its further
/// interfaces, as for Implements.
template <class Derived, class... Entries>
class ScriptValue : public ImplementsAggregatable<Derived, ValueImplBase, Entries...> {
 public:
  const GUID& getTypeCLSID() final { return Derived::kType.id; }
};

/// The same for a value with properties or methods.
template <class Derived, class... Entries>
class ScriptObject : public ScriptValue<Derived, TableContext, Entries...> {
 public:
  bool getPropVal(int32_t prop, GenericValue& out) override { return this->getPropIn(Derived::kType, prop, out); }
  bool setPropVal(int32_t prop, const GenericValue& value) override {
    return this->setPropIn(Derived::kType, prop, value);
  }
  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    return this->callIn(Derived::kType, method, result, args);
  }

 private:
  const TypeTable& typeTable() final { return Derived::kType; }
};

/// The definition that a table describes. Every parameter is both in and out.
class VORN_API TableDefinition : public ContextDefVorn, public ContextDefExtBase {
 public:
  using Interfaces = InterfaceList<IContextDef, IContextDefExt>;

  /// Reads the names for lookup from the members that are counted now. It must be called once the object is complete
  /// (ScriptClass does that), and never while another thread uses the definition.
  void rebuildNameCaches();

  int32_t getNProps() override;
  const char16_t* getPropName(int32_t prop, int32_t alias) override;
  bool isPropReadable(int32_t prop) override;
  bool isPropWritable(int32_t prop) override;
  int32_t findProp(std::u16string_view name) override;
  int32_t getNMethods() override;
  const char16_t* getMethodName(int32_t method, int32_t alias) override;
  int32_t getNParams(int32_t method) override;
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override;
  bool hasRetVal(int32_t method) override;
  int32_t findMethod(std::u16string_view name) override;

  bool isCollection() override;
  bool propIndexAccessDisabled(int32_t prop) override;
  int32_t getCtrParamInfos(int32_t variant, ContextVariantInfo* info) override;
  int32_t getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) override;
  bool isPropDefaultTypeProvider(int32_t prop, TypeDomainPattern& types) override;
  bool getPropCatagory(int32_t prop, Category category) override;
  bool getMethodCatagory(int32_t method, Category category) override;

 protected:
  explicit TableDefinition(const TypeTable& table) noexcept : table_(table) {}

  const TypeTable& table() const noexcept { return table_; }

  bool getItemTypes(TypeDomainPattern& types) override;
  bool getPropTypes(int32_t prop, TypeDomainPattern& types) override;
  bool getMethodReturnTypes(int32_t method, TypeDomainPattern& types) override;

 private:
  IContextDefBase& describedDefinition() final { return *this; }

  const TypeTable& table_;
  _ContextDefCached names_;
};

/// What a ScriptClass tells its type object.
struct TypeBinding {
  const TypeTable& table;
  SCOM_Module& module;
  InterfacePtr<IValue> (*newValue)(IType* type, IContextDef* definition);  ///< Null if values can't be made unbound.
  bool hasMembers;
};

/// The type that a table describes. It answers for its definition only if the values are contexts.
class VORN_API TableType : public ObjectTypeVorn, public TableDefinition {
 public:
  using Interfaces = InterfaceList<IType>;

  void* queryOther(const IID& iid);

  const GUID& getCLSID() final;
  const char16_t* getTypeString(int32_t language) override;
  void getString(WString& out) override;
  bool isValueMutable() override;
  InterfacePtr<IValue> createIValue() override;
  bool hasCtor(uint32_t count) override;

  /// Null if the type has no constructor. Surplus arguments are ignored; too few throw CtorException.
  InterfacePtr<IValue> ctor(Arguments& args) override;

 protected:
  explicit TableType(const TypeBinding& binding) noexcept : TableDefinition(binding.table), binding_(binding) {}

 private:
  const TypeBinding& binding_;
};

/// The base of a type object that has further interfaces or state, or overrides an answer of its table. It is the
/// second argument of ScriptClass, and inherits the constructor: `using ScriptTypeWith::ScriptTypeWith;`.
template <class Derived, class... Entries>
class ScriptTypeWith : public ImplementsStatic<Derived, TableType, Entries...> {
 public:
  explicit ScriptTypeWith(const TypeBinding& binding) : ImplementsStatic<Derived, TableType, Entries...>(binding) {}
};

namespace detail {

/// The class-map entry of a type object.
class VORN_API TypeEntry final : public ClassMapEntry {
 public:
  /// Null makes the plain type object.
  using NewType = TableType* (*)(const TypeBinding& binding);

  TypeEntry(const TypeBinding& binding, NewType newType);

  HRESULT createInstance(IUnknown* outer, const GUID& iid, void** out) const override;

 private:
  TypeBinding binding_;
  NewType newType_;
};

}  // namespace detail

/// Puts the type of `T::kType` in the class map, and the class `T` too if the table has an `instanceId`. `T` derives
/// from ValueImplBase, usually through ScriptObject or ScriptValue.
template <class T, class TypeObject = void>
class ScriptClass {
 public:
  explicit ScriptClass(SCOM_Module& module = this_module())
      : type_({T::kType, module, kUnbound ? newValue : nullptr, kHasMembers}, newType()) {
    if constexpr (kUnbound) {
      if (T::kType.instanceId != kNullGuid) instances_.emplace(T::kType.instanceId, ClassTraits{}, module);
    }
  }

 private:
  static constexpr bool kUnbound = std::is_default_constructible_v<T>;
  static constexpr bool kHasMembers = std::derived_from<T, IContext_>;

  struct InstanceEntry final : ClassEntry<T> {
    using ClassEntry<T>::ClassEntry;
  };

  static InterfacePtr<IValue> newValue([[maybe_unused]] IType* type, [[maybe_unused]] IContextDef* definition) {
    if constexpr (kUnbound) {
      InterfacePtr<T> value = make<T>();
      value->borrowIType(type);
      if constexpr (std::derived_from<T, IContextExtImplBase>) value->borrowIContextDef(definition);
      return value;
    }
    return nullptr;
  }

  static detail::TypeEntry::NewType newType() {
    if constexpr (std::is_void_v<TypeObject>) {
      return nullptr;
    } else {
      return [](const TypeBinding& binding) -> TableType* { return new TypeObject(binding); };
    }
  }

  detail::TypeEntry type_;
  std::optional<std::conditional_t<kUnbound, InstanceEntry, std::nullptr_t>> instances_;
};

}  // namespace vorn
