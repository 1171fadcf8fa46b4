#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include <vorn/script/arguments.h>
#include <vorn/script/context.h>
#include <vorn/values/value.h>

// The constant table that describes a script type. <vorn/script/script_class.h> makes a working type of it, and
// docs/script_types.md explains both.
//
// The lists in a table are std::initializer_lists, which live as long as the variable whose braces they stand in. So
// write rows in place or as named constants, and never return one from a function.

namespace vorn {

/// The types that a value may have, as development tools are told: one type ID, or several in braces. Calls are not
/// checked against it.
class TypeSet {
 public:
  constexpr TypeSet() = default;

  template <std::same_as<GUID>... More>
  constexpr TypeSet(const GUID& first, const More&... more) : ids_{first, more...}, count_(1 + sizeof...(more)) {}

  constexpr std::span<const GUID> ids() const { return {ids_, count_}; }

 private:
  static constexpr size_t kCapacity = 6;

  GUID ids_[kCapacity] = {};
  size_t count_ = 0;
};

/// How a parameter of any type is described.
inline constexpr TypeSet kAnyType = kNullTypeId;

/// What an omitted argument stands for: Undefined, a Boolean, an integer, a text, or the result of a function.
class VORN_API DefaultValue {
 public:
  constexpr DefaultValue() = default;
  constexpr DefaultValue(std::same_as<bool> auto flag) : kind_(Kind::Boolean), number_(flag) {}
  constexpr DefaultValue(std::same_as<int32_t> auto number) : kind_(Kind::Number), number_(number) {}
  constexpr DefaultValue(const char16_t* text) : kind_(Kind::Text), text_(text) {}
  constexpr DefaultValue(Value (*compute)()) : kind_(Kind::Computed), compute_(compute) {}

  Value value() const;

 private:
  enum class Kind : uint8_t { Undefined, Boolean, Number, Text, Computed };

  Kind kind_ = Kind::Undefined;
  int32_t number_ = 0;
  const char16_t* text_ = nullptr;
  Value (*compute_)() = nullptr;
};

/// Made by required() or optional(). A method whose parameters have no names has no description.
struct Parameter {
  Term name;
  TypeSet types;
  bool isOptional = false;
  bool describedAsRequired = true;
  DefaultValue defaultValue{};

  /// The same parameter, which development tools are told the opposite about.
  constexpr Parameter shownOptional() const { return {name, types, isOptional, false, defaultValue}; }
  constexpr Parameter shownRequired() const { return {name, types, isOptional, true, defaultValue}; }
};

constexpr Parameter required(const Term& name = {}, const TypeSet& types = kAnyType) { return {name, types}; }

constexpr Parameter optional(const Term& name = {}, const TypeSet& types = kAnyType, const DefaultValue& value = {}) {
  return {name, types, true, false, value};
}

using Parameters = std::initializer_list<Parameter>;

/// Made by `function` or `procedure`.
struct MethodBody {
  bool (*invoke)(IContext_& self, GenericValue* result, Arguments& args) = nullptr;
  bool returnsValue = false;
};

struct Method {
  Term name;
  MethodBody body;
  Parameters params{};  ///< The body always gets at least this many arguments: defaults fill the gaps.
  TypeSet result{};
  std::initializer_list<Parameters> variants{};      ///< The descriptions, where `params` isn't the only one.
  std::initializer_list<const char16_t*> aliases{};  ///< Names after the English and the Russian one.
  int32_t since = 0;  ///< Not counted below this compatibility version. Such members come last, oldest first.
  bool deprecated = false;
};

struct Property {
  Term name;
  TypeSet types;
  bool (*get)(IContext_& self, GenericValue& out) = nullptr;          ///< Made by `getter`.
  bool (*set)(IContext_& self, const GenericValue& value) = nullptr;  ///< Made by `setter`; null if read-only.
  TypeSet defaultTypes{};                                             ///< See isPropDefaultTypeProvider().
  bool indexAccessDisabled = false;
  std::initializer_list<const char16_t*> aliases{};
  int32_t since = 0;  ///< As in Method.
  bool deprecated = false;
};

/// A range of argument counts. By default it is empty.
struct ArgumentCounts {
  size_t least = 1;
  size_t most = 0;
};

inline constexpr ArgumentCounts kAnyArgumentCount{0, std::numeric_limits<size_t>::max()};

/// One variant of a type's constructor. A call takes the first that fits its arguments.
struct Constructor {
  /// Made by `constructor`. With null, the type's default value is the result.
  InterfacePtr<IValue> (*body)(IType& type, Arguments& args) = nullptr;
  Parameters params{};                            ///< Omitted arguments stay omitted.
  ArgumentCounts counts{};                        ///< Where they aren't what `params` imply.
  bool (*when)(const Arguments& args) = nullptr;  ///< Tells apart variants that take the same count.
  bool described = true;
};

/// `New T`, which development tools are not told about.
inline constexpr Constructor kDefaultConstructor{.described = false};

struct TypeTable {
  Term name{};
  GUID id{};                           ///< Of the type, and of the class of its type object.
  GUID instanceId{};                   ///< Registers the class of the values too, unless it is null.
  const char* presentation = nullptr;  ///< The key of the type's text in its module's resources.
  bool isMutable = true;
  bool registersName = true;                         ///< Whether the type can be found by its name.
  std::initializer_list<const char16_t*> aliases{};  ///< Names it is found by after the English and the Russian one.
  bool inTypeCategory = true;                        ///< Whether it is listed in the category of all types.
  std::initializer_list<GUID> categories{};          ///< Any others.

  std::initializer_list<Constructor> constructors{};
  std::initializer_list<Property> properties{};
  std::initializer_list<Method> methods{};

  bool isCollection = false;
  TypeSet itemTypes{};

  /// Usually a description with only one variant gives it for any variant number. With this, only for 0.
  bool strictVariants = false;
};

namespace detail {

/// The row with that number; null if there is none.
template <class Row>
const Row* row_at(std::initializer_list<Row> rows, int32_t number) noexcept {
  return static_cast<size_t>(number) < rows.size() ? rows.begin() + number : nullptr;
}

/// Converts to the class that a bound function wants its object to be.
template <class Interface>
struct Receiver {
  template <class T>
    requires std::is_polymorphic_v<T> && (!std::derived_from<T, GenericValue>)
  operator T&() const {
    if constexpr (std::derived_from<T, Interface>) {
      return static_cast<T&>(object);
    } else {
      return dynamic_cast<T&>(object);
    }
  }

  Interface& object;
};

template <class Member, class Class>
Class& owner_of(Member Class::*, auto receiver) {
  return receiver;
}

// Calls `F` as a member function, as a function of the object, or as a function that needs no object.
template <auto F, class... Args>
auto call_bound(auto self, Args&&... args) -> decltype((owner_of(F, self).*F)(std::forward<Args>(args)...)) {
  return (owner_of(F, self).*F)(std::forward<Args>(args)...);
}
template <auto F, class... Args>
auto call_bound(auto self, Args&&... args) -> decltype(F(self, std::forward<Args>(args)...)) {
  return F(self, std::forward<Args>(args)...);
}
template <auto F, class... Args>
auto call_bound(auto /*self*/, Args&&... args) -> decltype(F(std::forward<Args>(args)...)) {
  return F(std::forward<Args>(args)...);
}

template <auto F, class... Args>
concept Takes = requires(Receiver<IContext_> self, Args&... args) { call_bound<F>(self, args...); };

template <class... Parameters>
struct ParameterList {};

template <class... Parameters>
constexpr size_t sizeof_parameters(ParameterList<Parameters...>) {
  return sizeof...(Parameters);
}

/// Whether a function's first parameter is the object that it is bound to.
template <class First>
inline constexpr bool kTakesObject =
    std::is_lvalue_reference_v<First> && std::is_polymorphic_v<std::remove_cvref_t<First>> &&
    !std::derived_from<std::remove_cvref_t<First>, GenericValue>;

template <class First, class... Rest>
using FreeParameters = std::conditional_t<kTakesObject<First>, ParameterList<Rest...>, ParameterList<First, Rest...>>;

/// The parameters of `F` that a script's arguments fill.
template <class F>
struct BoundParameters;
template <class R, class C, class... Ps>
struct BoundParameters<R (C::*)(Ps...)> : std::type_identity<ParameterList<Ps...>> {};
template <class R, class C, class... Ps>
struct BoundParameters<R (C::*)(Ps...) const> : std::type_identity<ParameterList<Ps...>> {};
template <class R, class C, class... Ps>
struct BoundParameters<R (C::*)(Ps...) noexcept> : std::type_identity<ParameterList<Ps...>> {};
template <class R, class C, class... Ps>
struct BoundParameters<R (C::*)(Ps...) const noexcept> : std::type_identity<ParameterList<Ps...>> {};
template <class R>
struct BoundParameters<R (*)()> : std::type_identity<ParameterList<>> {};
template <class R, class First, class... Ps>
struct BoundParameters<R (*)(First, Ps...)> : std::type_identity<FreeParameters<First, Ps...>> {};
template <class R, class First, class... Ps>
struct BoundParameters<R (*)(First, Ps...) noexcept> : std::type_identity<FreeParameters<First, Ps...>> {};

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
template <class T>
inline constexpr bool kIsOptional<Given<T>> = true;

/// Whether `F` is a function that makes a value of the arguments alone.
template <class F>
inline constexpr bool kMakesValue = false;
template <class R, class... Ps>
inline constexpr bool kMakesValue<R (*)(Ps...)> =
    !std::is_void_v<R> && std::is_same_v<typename BoundParameters<R (*)(Ps...)>::type, ParameterList<Ps...>>;

/// The argument for a parameter of type `P`. One that isn't there is refused as one of the wrong type, unless the
/// parameter is optional.
template <class P, bool Ctor>
decltype(auto) read_parameter(const Arguments& args, size_t index) {
  using Reader = ArgumentReader<std::remove_cvref_t<P>>;
  if (index >= args.size() && !kIsOptional<std::remove_cvref_t<P>>) {
    Ctor ? ctor_parameter_type_mismatch(index) : parameter_type_mismatch(index);
  }
  if constexpr (Ctor) {
    return Reader::readCtor(args, index);
  } else {
    return Reader::read(args, index);
  }
}

// Reads the arguments in their order, inside braces, so that the first one that is wrong is the one refused.
template <auto F, bool Ctor, class... Ps, size_t... I>
decltype(auto) call_typed(auto self, const Arguments& args, ParameterList<Ps...>, std::index_sequence<I...>) {
  std::tuple<decltype(read_parameter<Ps, Ctor>(args, I))...> values{read_parameter<Ps, Ctor>(args, I)...};
  return std::apply(
      [&](auto&&... value) -> decltype(auto) { return call_bound<F>(self, std::forward<decltype(value)>(value)...); },
      std::move(values));
}

/// Calls `F` with the arguments as they are, or with each read for the type of its parameter.
template <auto F, bool Ctor = false>
decltype(auto) call_with_arguments(auto self, Arguments& args) {
  if constexpr (requires { call_bound<F>(self, args); }) {
    return call_bound<F>(self, args);
  } else if constexpr (requires { call_bound<F>(self); }) {
    return call_bound<F>(self);
  } else {
    using Parameters = typename BoundParameters<decltype(F)>::type;
    return call_typed<F, Ctor>(self, args, Parameters{}, std::make_index_sequence<sizeof_parameters(Parameters{})>{});
  }
}

template <auto F, bool ReturnsValue>
bool invoke_method(IContext_& context, [[maybe_unused]] GenericValue* result, Arguments& args) {
  const Receiver<IContext_> self{context};
  if constexpr (Takes<F, GenericValue*, Arguments>) {
    return call_bound<F>(self, result, args);
  } else if constexpr (ReturnsValue) {
    const auto& value = call_with_arguments<F>(self, args);
    if (result) result->assign(value);
    return true;
  } else {
    call_with_arguments<F>(self, args);
    return true;
  }
}

}  // namespace detail

// The five binders below take a member function, a function whose first parameter is a reference to the object, or a
// function that needs no object. What they return becomes a script value through GenericValue::assign().
//
// A method or a constructor takes its arguments as `Arguments&`, or as typed parameters, each read from the argument
// in its place by the ArgumentReader of its type (<vorn/script/arguments.h>):
//
//     void insert(size_t index, const GenericValue& value);  // procedure<&List::insert>
//     bool find(const WString& key, GenericValue& found);    // function<&Catalog::find>, a result through an argument
//     void start(std::optional<Numeric> total);              // constructor<&Counter::start>, nothing if omitted

/// Binds `R f()`, `R f(Arguments&)` or `R f(P...)`. A method that may decline the call, or wants to know whether its
/// result is used, is `bool f(GenericValue* result, Arguments&)`.
template <auto F>
inline constexpr MethodBody function{detail::invoke_method<F, true>, true};

/// The same for a method without a result.
template <auto F>
inline constexpr MethodBody procedure{detail::invoke_method<F, false>, false};

/// Binds `R f()`, `void f(GenericValue& out)`, or `bool f(GenericValue& out)` which may decline.
template <auto F>
bool getter(IContext_& context, GenericValue& out) {
  const detail::Receiver<IContext_> self{context};
  if constexpr (detail::Takes<F>) {
    out.assign(detail::call_bound<F>(self));
  } else if constexpr (std::is_void_v<decltype(detail::call_bound<F>(self, out))>) {
    detail::call_bound<F>(self, out);
  } else {
    return detail::call_bound<F>(self, out);
  }
  return true;
}

/// Binds `void f(const GenericValue&)`, or `bool f(const GenericValue&)` which may decline.
template <auto F>
bool setter(IContext_& context, const GenericValue& value) {
  const detail::Receiver<IContext_> self{context};
  if constexpr (std::is_void_v<decltype(detail::call_bound<F>(self, value))>) {
    detail::call_bound<F>(self, value);
    return true;
  } else {
    return detail::call_bound<F>(self, value);
  }
}

/// Binds `void f(Arguments&)` or `void f(P...)`, which fills a new default value, or a static `R f(Arguments&)` or
/// `R f(P...)` that makes the value.
template <auto F>
InterfacePtr<IValue> constructor([[maybe_unused]] IType& type, Arguments& args) {
  if constexpr (requires { F(args); }) {
    return Value(F(args)).detachIValue();
  } else if constexpr (detail::kMakesValue<decltype(F)>) {
    return Value(detail::call_with_arguments<F, true>(detail::Receiver<IType>{type}, args)).detachIValue();
  } else {
    InterfacePtr<IValue> value = type.createIValue();
    detail::call_with_arguments<F, true>(detail::Receiver<IValue>{*value}, args);
    return value;
  }
}

}  // namespace vorn
