/*
 * Gives scripts a value around an OLE SAFEARRAY, which they build from sizes, from an Array or
 * from another such value, and then read, write, resize, walk or turn back into an Array. The
 * value keeps its array in a shared holder; until construct or attach has filled it, access to
 * elements fails. The script's dimension 0 is automation's last one, so bounds and indices are
 * reversed on the way in, and getElement and putElement expect automation's order. Automation
 * failures start as COMException; element access rethrows them as ContextException, the
 * constructor as CtorException. The enumerator reads through the value and keeps only a position.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/text/compare.h>
#include <vorn/threads/leaks.h>
#include <vorn/values/primitives.h>

#include "automation/conversions.h"
#include "resources/own_texts.h"

namespace vorn {
namespace {

using Bounds = halvo::Vector<SAFEARRAYBOUND>;

struct VtName {
  VARTYPE vt;
  std::u16string_view name;
};

// Serves both directions: GetType looks up a code here, and the constructor looks up a name. A
// type that is missing here has an empty name and can't be asked for by a script, though an array
// of it can still be attached.
constexpr VtName kVtNames[] = {
    {VT_I2, u"VT_I2"},           {VT_I4, u"VT_I4"},     {VT_R4, u"VT_R4"},           {VT_R8, u"VT_R8"},
    {VT_CY, u"VT_CY"},           {VT_DATE, u"VT_DATE"}, {VT_BSTR, u"VT_BSTR"},       {VT_DISPATCH, u"VT_DISPATCH"},
    {VT_ERROR, u"VT_ERROR"},     {VT_BOOL, u"VT_BOOL"}, {VT_VARIANT, u"VT_VARIANT"}, {VT_UNKNOWN, u"VT_UNKNOWN"},
    {VT_DECIMAL, u"VT_DECIMAL"}, {VT_I1, u"VT_I1"},     {VT_UI1, u"VT_UI1"},         {VT_UI2, u"VT_UI2"},
    {VT_UI4, u"VT_UI4"},         {VT_I8, u"VT_I8"},     {VT_UI8, u"VT_UI8"},         {VT_INT, u"VT_INT"},
    {VT_UINT, u"VT_UINT"},
};

std::u16string_view vt_name(VARTYPE vt) {
  const auto* found = std::ranges::find(kVtNames, vt, &VtName::vt);
  // A code outside the table gives an empty view rather than an error. That includes VT_EMPTY,
  // which elementType() reports for a value without an array.
  return found != std::end(kVtNames) ? found->name : std::u16string_view();
}

/// The element type of a VT name in any letter case; false for a name outside the table.
bool vt_of(std::u16string_view name, VARTYPE& out) {
  const auto* found = std::ranges::find_if(kVtNames, [&](const VtName& n) { return equal_nocase(n.name, name); });
  if (found == std::end(kVtNames)) return false;
  out = found->vt;
  return true;
}

bool is_type(const GenericValue* value, const GUID& typeId) {
  // A null pointer and a value without a type both count as not being of the type, so callers can
  // test an argument before they look at it.
  if (!value) return false;
  IType* type = value->getIValue()->getIType();
  return type && type->getCLSID() == typeId;
}

bool is_number(const GenericValue* value) { return is_type(value, kNumberTypeId); }
bool is_array(const GenericValue* value) { return is_type(value, kArrayTypeId); }

/// The integer part of a number as a signed 32-bit number.
int32_t integer_of(const Numeric& number) { return static_cast<int32_t>(number); }

/// The integer parts of the elements of an Array of Numbers; nothing for any other value.
std::optional<halvo::Vector<int32_t>> integers_of(const GenericValue& value) {
  if (!is_array(&value)) return std::nullopt;
  const auto list = query<IValueArray>(value.getIValue().get());
  halvo::Vector<int32_t> numbers;
  for (uint64_t i = 0; i < list->count(); ++i) {
    const Value item = list->get(i);
    // One element that isn't a Number rejects the whole list. An empty Array is accepted and gives
    // an empty list, which callers must keep apart from nullopt.
    if (!is_number(&item)) return std::nullopt;
    numbers.push_back(integer_of(*payload_of<Numeric>(*item._getIValue())));
  }
  return numbers;
}

/// A Number's integer part, as a signed 32-bit number. Any other value is of the wrong type, and so is none.
struct Integer {
  int32_t value = 0;
};

/// An Array of Numbers, as their integer parts. Any other value is of the wrong type.
struct Integers {
  halvo::Vector<int32_t> values;
};

/// An element type by its name in kVtNames, in any letter case. Any other value is of the wrong type.
struct ElementType {
  VARTYPE vt = VT_EMPTY;
};

}  // namespace

// An explicit specialization has to stand in a namespace that encloses the template, so the
// unnamed namespace is closed above and opened again after these readers.
template <>
struct ArgumentReader<Integer> {
  static Integer read(const Arguments& args, size_t index) {
    // An argument that isn't there is reported as one of the wrong type. That lets indicesOf ask
    // for one Number for each dimension without counting the arguments first.
    if (index >= args.size()) parameter_type_mismatch(index);
    return {integer_of(read_argument<Numeric>(args, index))};
  }
  static Integer readCtor(const Arguments& args, size_t index) {
    if (index >= args.size()) ctor_parameter_type_mismatch(index);
    return {integer_of(read_ctor_argument<Numeric>(args, index))};
  }
};

template <>
struct ArgumentReader<Integers> {
  static Integers read(const Arguments& args, size_t index) {
    // Dereferences the argument without a range check, unlike the reader of Integer. The caller
    // has to know that the argument is there, as indicesOf does by testing it for an Array first.
    auto numbers = integers_of(*args[index]);
    if (!numbers) parameter_type_mismatch(index);
    return {std::move(*numbers)};
  }
  static Integers readCtor(const Arguments& args, size_t index) {
    auto numbers = integers_of(*args[index]);
    if (!numbers) ctor_parameter_type_mismatch(index);
    return {std::move(*numbers)};
  }
};

template <>
struct ArgumentReader<ElementType> {
  // There is no read() beside it, so an element type can be read only from constructor arguments.
  // The string is a temporary, and its view is used only within the one expression that keeps it
  // alive.
  static ElementType readCtor(const Arguments& args, size_t index) {
    ElementType type;
    if (!vt_of(read_ctor_argument<WString>(args, index).view(), type.vt)) ctor_parameter_type_mismatch(index);
    return type;
  }
};

namespace {

// Methods use these two as well: dimensionBound, resize and call report a wrong number of
// arguments with a CtorException, just as the constructor does.
[[noreturn]] void too_many() { throw CtorException(load_own_wstring("IDS_TOO_MANY_PARAMETERS")); }
[[noreturn]] void not_enough() { throw CtorException(load_own_wstring("IDS_NOT_ENOUGH_PARAMETERS")); }

[[noreturn]] void bad_index() { throw ContextException(collect_error_bad_index()); }

/// Runs a step whose COMException the caller sees inside a ContextException.
template <class Step>
void wrapped(Step step) {
  // Only COMException is translated. A step returns nothing, so a result leaves it through a
  // captured variable, as in isResizableScript and existingUnwrapped.
  try {
    step();
  } catch (const COMException& e) {
    throw ContextException(e.object().get());
  }
}

class COMSafeArray final : public ScriptObject<COMSafeArray, IEnumValueSource, ICOMSafeArray, ForwardingContextDefExt> {
 public:
  static const TypeTable kType;

  void attach(SharedPtr<SafeArrayHolder> holder, bool typeCache) {
    holder_ = std::move(holder);
    typeCache_ = typeCache;
  }

  // IContext_: the indices of GetValue and SetValue follow the array's dimensions.
  int32_t getNParams(int32_t method) override {
    // A two-dimensional array makes GetValue take 2 parameters and SetValue 3, the last for the
    // element's value. Without an array indexCount() is 1, which gives the 1 and 2 parameters that
    // the type table lists.
    if (method == kGetValue) return static_cast<int32_t>(indexCount());
    if (method == kSetValue) return static_cast<int32_t>(indexCount()) + 1;
    return ScriptObject::getNParams(method);
  }
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override {
    // Parameters after the first index may be left out because one Array can carry all the
    // indices. For three dimensions SetValue has 4 parameters: 0 and 1 are required, 2 and 3 are
    // optional, which leaves room for the short form of indices and value.
    const bool optionalIndex = (method == kGetValue && param >= 1 && param < getNParams(method)) ||
                               (method == kSetValue && param >= 2 && param < getNParams(method));
    if (!optionalIndex) return ScriptObject::getParamDefValue(method, param, out);
    // An index that was left out becomes a cleared value, which indicesOf accepts after an Array
    // of indices.
    if (out) out->clear();
    return true;
  }

  // Resize counts its arguments itself: none is a count error, not a missing count.
  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    if (method == kResize && args.empty()) not_enough();
    return ScriptObject::call(method, result, args);
  }

  void createEnumerator(IEnumValue** out) override;

  // ICOMSafeArray
  void assignFromArray(const GenericValue& value, VARTYPE vt, std::span<const SAFEARRAYBOUND> bounds) override {
    // The old array goes first, so a conversion that throws leaves this value without any array.
    holder_.reset();
    VariantParamType declared(VT_SAFEARRAY);
    declared.array = SharedPtr<VariantParamArray>::make();
    declared.array->bounds.assign(bounds.begin(), bounds.end());
    // With VT_EMPTY the element type stays null in the declaration, and the type of the result is
    // taken from what the conversion built.
    if (vt != VT_EMPTY) declared.array->element = SharedPtr<VariantParamType>::make(vt);
    OwnedVariant built;
    value_to_safearray(value.getIValue().get(), built.get(), &declared);
    // The array is new and no one else's, so the holder takes it as it is.
    OwnedSafeArray array(built.get().parray);
    // For a moment both owners point to the same array. release() ends the variant's ownership, so
    // nothing that can throw belongs between taking parray and this line.
    const VARTYPE builtType = built.release().vt & ~VT_ARRAY;
    // The type that the array itself records wins. The variant's own type is only the fallback for
    // an array that records none.
    const VARTYPE stored = safearray_get_vartype(array.get());
    holder_ = SharedPtr<SafeArrayHolder>::make(std::move(array), stored != VT_EMPTY ? stored : builtType);
  }

  void copyFrom(ICOMSafeArray* source) override {
    // Works through the interface alone, so the source may be any implementation. The holder is
    // replaced only after both copies have succeeded, and a failure before that keeps the old
    // array.
    OwnedVariant copy;
    source->toVariant(copy.get());
    holder_ = SafeArrayHolder::copy(copy.get().parray, copy.get().vt & ~VT_ARRAY);
    typeCache_ = source->typeCacheFlag();
  }

  void create(VARTYPE vt, std::span<const SAFEARRAYBOUND> bounds) override {
    // Without bounds the array gets a single element at index 0. A script gets here by passing an
    // empty Array of sizes.
    static constexpr SAFEARRAYBOUND kOne[] = {{1, 0}};
    holder_ = SafeArrayHolder::create(vt, bounds.empty() ? std::span<const SAFEARRAYBOUND>(kOne) : bounds);
  }

  VARTYPE elementType() override { return holder_ ? holder_->elementType() : VARTYPE(VT_EMPTY); }
  uint32_t dimensions() override { return SafeArrayGetDim(array()); }
  SAFEARRAYBOUND bound(uint32_t d) override {
    SAFEARRAY* psa = array();
    // Counts dimensions in automation's order, while rgsabound is stored from the last dimension
    // to the first: with two dimensions, d = 0 reads rgsabound[1]. Without an array or beyond the
    // last dimension the bound is all zero, so it has no elements.
    return psa && d < psa->cDims ? psa->rgsabound[psa->cDims - 1 - d] : SAFEARRAYBOUND{};
  }

  void getElement(const LONG* indices, GenericValue& out) override {
    wrapped([&] {
      OwnedVariant element;
      safearray_element(existing(), indices, elementType(), element);
      variant_to_value(element.get(), out, 0, typeCache_);
    });
  }

  // A fixed-size array is the one kind that can't be resized. Without an array this throws instead
  // of answering false.
  bool isResizable() override { return !(existingUnwrapped()->fFeatures & FADF_FIXEDSIZE); }

  void unload(GenericValue& out) override {
    wrapped([&] { safearray_to_value(existing(), elementType(), out, kVariantArraysAsValues, typeCache_); });
  }

  void toVariant(VARIANT& target) override {
    wrapped([&] {
      SAFEARRAY* psa = existing();
      SAFEARRAY** place = nullptr;
      // The target may hold an array directly or refer to the caller's pointer to one. In either
      // case `into` is the array that is already there, or null.
      if ((target.vt & VT_ARRAY) && (target.vt & VT_BYREF)) place = target.pparray;
      if ((target.vt & VT_ARRAY) && !(target.vt & VT_BYREF)) place = &target.parray;
      SAFEARRAY* into = place ? *place : nullptr;
      VARTYPE intoType = VT_EMPTY;
      // If the type can't be read, intoType stays VT_EMPTY and normally matches no element type,
      // so the data isn't copied in place.
      if (into) SafeArrayGetVartype(into, &intoType);
      // An array of the same shape, element size and type is filled in place, so a caller that
      // passed a reference keeps its own array. Lower bounds aren't compared: elements 0 to 2 go
      // into an array that runs from 1 to 3.
      if (into && into->cDims == psa->cDims && into->cbElements == psa->cbElements && intoType == elementType() &&
          std::ranges::equal(std::span(into->rgsabound, into->cDims), std::span(psa->rgsabound, psa->cDims),
                             [](const auto& a, const auto& b) { return a.cElements == b.cElements; })) {
        return check_hresult(SafeArrayCopyData(psa, into));
      }
      // An array behind a reference belongs to the caller, so one of another shape is refused and
      // not replaced.
      if (target.vt & VT_BYREF) throw COMException(DISP_E_TYPEMISMATCH);
      // The copy is made before the target is cleared. If copying fails the target still has its
      // old content, and if clearing fails the copy is freed by its owner.
      OwnedSafeArray copy;
      check_hresult(SafeArrayCopy(psa, copy.out()));
      check_hresult(free_in_place(target));
      target.vt = variantType();
      target.parray = copy.release();
    });
  }

  void putElement(const LONG* indices, const GenericValue* value) override {
    wrapped([&] {
      SAFEARRAY* psa = existing();
      const VARTYPE vt = elementType();
      VariantParamType declared(vt);
      OwnedVariant work;
      OwnedVariant shaped;
      // A null pointer stands for a value that wasn't given, and it is stored as the undefined
      // value converted to the element type.
      const Value undefined;
      value_to_variant(value ? *value : static_cast<const GenericValue&>(undefined), &declared, work.get(),
                       shaped.get());
      VARIANT& converted = shaped.get();
      // SafeArrayPutElement wants the address of the data for plain types, but the pointer itself
      // for strings and interfaces. A VARIANT element is passed whole, and a DECIMAL has its own
      // member because it overlays the start of the VARIANT and doesn't lie where llVal does.
      void* element = &converted.llVal;
      if (vt == VT_BSTR || vt == VT_DISPATCH || vt == VT_UNKNOWN) element = converted.byref;
      if (vt == VT_VARIANT) element = &converted;
      if (vt == VT_DECIMAL) element = &converted.decVal;
      check_hresult(SafeArrayPutElement(psa, indices, element));
    });
  }

  void redim(LONG lower, ULONG count) override {
    // SafeArrayRedim changes only automation's last dimension, which is the script's dimension 0;
    // the other dimensions keep their bounds.
    const SAFEARRAYBOUND bound{count, lower};
    check_hresult(SafeArrayRedim(existingUnwrapped(), &bound));
  }

  VARTYPE variantType() override { return elementType() | VT_ARRAY; }
  bool typeCacheFlag() override { return typeCache_; }

  // The script's methods.
  void construct(Arguments& args);
  WString getType() { return WString(vt_name(elementType())); }
  Value getLength(Arguments& args) { return Value(Numeric(int64_t{dimensionBound(args).cElements})); }
  Value getLowerBound(Arguments& args) { return Value(Numeric(dimensionBound(args).lLbound)); }
  Value getUpperBound(Arguments& args) {
    const SAFEARRAYBOUND b = dimensionBound(args);
    // Computed in 64 bits, so that a large count can't overflow. Lower bound 1 with 3 elements
    // gives 3, and an empty dimension starting at 0 gives -1.
    return Value(Numeric(int64_t{b.lLbound} + b.cElements - 1));
  }
  Value getValue(Arguments& args) {
    Value out;
    getElement(indicesOf(args, 1).data(), out);
    return out;
  }
  void setValue(Arguments& args) {
    const bool asArray = is_array(args[0]);
    // Checks the indices before the value is looked at. With an Array of indices the first two
    // arguments are in use, and anything after them must be undefined.
    const halvo::Vector<LONG> indices = indicesOf(args, 2);
    // The value follows the indices: argument 1 after an Array, argument 2 after two Numbers. If
    // the call ends before that place, putElement gets null and stores the undefined value.
    const size_t at = asArray ? 1 : indexCount();
    putElement(indices.data(), at < args.size() ? args[at] : nullptr);
  }
  Value unloadScript() {
    Value out;
    unload(out);
    return out;
  }
  bool isResizableScript() {
    bool resizable = false;
    wrapped([&] { resizable = isResizable(); });
    return resizable;
  }
  void resize(Arguments& args) {
    if (args.size() > 2) too_many();
    const Integer count = read_argument<Integer>(args, 0);
    // A lower bound that is left out is 0, and not the one that the dimension had before.
    const Integer lower = read_argument<std::optional<Integer>>(args, 1).value_or(Integer{});
    redim(lower.value, static_cast<ULONG>(count.value));
  }
  int32_t getDimensions() { return static_cast<int32_t>(dimensions()); }

  // These numbers are positions in the method list of kType, counted from 0: GetValue is the fifth
  // entry, SetValue the sixth and Resize the ninth. Moving an entry there means changing them
  // here.
  static constexpr int32_t kGetValue = 4;
  static constexpr int32_t kSetValue = 5;
  static constexpr int32_t kResize = 8;

 private:
  SAFEARRAY* array() const { return holder_ ? holder_->array() : nullptr; }

  /// A value without an array fails as a call on a null array does.
  SAFEARRAY* existing() const {
    if (!array()) throw COMException(E_INVALIDARG);
    return array();
  }
  SAFEARRAY* existingUnwrapped() const {
    // For code that runs outside a wrapped() step: a missing array is already reported as a
    // ContextException when it leaves here.
    SAFEARRAY* psa = nullptr;
    wrapped([&] { psa = existing(); });
    return psa;
  }

  size_t indexCount() const { return array() ? array()->cDims : 1; }

  /// The script's dimension named by the only argument, 0 by default.
  SAFEARRAYBOUND dimensionBound(Arguments& args) {
    if (args.size() > 1) too_many();
    const int32_t d = read_argument<std::optional<Integer>>(args, 0).value_or(Integer{}).value;
    SAFEARRAY* psa = existingUnwrapped();
    if (d < 0 || static_cast<uint32_t>(d) >= psa->cDims) bad_index();
    // rgsabound starts with automation's last dimension, which is the script's dimension 0, so the
    // script's number is used as it is. bound() counts from the other end.
    return psa->rgsabound[d];
  }

  /// The indices of GetValue or SetValue in automation's order: an Array of one for each dimension, which `fixed`
  /// arguments follow and no more, or one Number for each dimension.
  halvo::Vector<LONG> indicesOf(Arguments& args, size_t fixed) {
    SAFEARRAY* psa = existingUnwrapped();
    const size_t n = psa->cDims;
    halvo::Vector<int32_t> script;
    if (is_array(args[0])) {
      script = read_argument<Integers>(args, 0).values;
      // An Array must name every dimension, no fewer and no more. Its length is checked here
      // because the loop below reads script[i] for each dimension.
      if (script.size() != n) parameter_type_mismatch(0);
      for (size_t i = fixed; i < args.size(); ++i) {
        if (defined(args, i)) parameter_type_mismatch(i);
      }
    } else {
      for (size_t i = 0; i < n; ++i) script.push_back(read_argument<Integer>(args, i).value);
    }
    halvo::Vector<LONG> indices(n);
    // Reverses the order while it checks the range: the script's {2, 5} becomes {5, 2}. A
    // dimension with lower bound 1 and 3 elements accepts 1 to 3. The sums are done in 64 bits, as
    // the end of the range may not fit a LONG.
    for (size_t i = n; i-- > 0;) {
      const SAFEARRAYBOUND& b = psa->rgsabound[i];
      if (int64_t{script[i]} < b.lLbound || int64_t{script[i]} >= int64_t{b.lLbound} + b.cElements) bad_index();
      indices[n - 1 - i] = script[i];
    }
    return indices;
  }

  // Null until the value is constructed or attached, and again after a failed assignFromArray.
  // Code that needs an array goes through existing().
  SharedPtr<SafeArrayHolder> holder_;
  // Handed on to the conversions of elements to script values and copied along by copyFrom.
  bool typeCache_ = true;
  [[no_unique_address]] LeaksCounter leaks_{kType.name.english, kType.name.russian};
};

/// Reads the sizes and perhaps lower bounds from argument `k` on, in the script's order: an Array of sizes and
/// perhaps one of lower bounds, or a Number for each size.
Bounds bounds_from(const Arguments& args, size_t k) {
  Bounds bounds;
  if (is_array(args[k])) {
    const halvo::Vector<int32_t> sizes = read_ctor_argument<Integers>(args, k).values;
    // Lower bounds that aren't given are 0 for every size.
    halvo::Vector<int32_t> lowers(sizes.size(), 0);
    if (k + 1 < args.size()) {
      lowers = read_ctor_argument<Integers>(args, k + 1).values;
      if (lowers.size() != sizes.size()) {
        // The message names the two arguments by their place counted from 1: with k = 1 these are
        // the second and the third.
        WString text;
        string_printf(text, load_own_wstring("IDS_ERROR_SIZESNOTEQUAL").c_str(), static_cast<int>(k + 1),
                      static_cast<int>(k + 2));
        throw ContextException(text);
      }
    }
    for (size_t i = 0; i < sizes.size(); ++i) bounds.push_back({static_cast<ULONG>(sizes[i]), lowers[i]});
  } else {
    for (size_t i = k; i < args.size(); ++i) {
      // Each Number is the size of one more dimension: 3 and 4 give a two-dimensional array, and
      // both lower bounds are 0.
      bounds.push_back({static_cast<ULONG>(read_ctor_argument<Integer>(args, i).value), 0});
    }
  }
  return bounds;
}

void COMSafeArray::construct(Arguments& args) {
  try {
    // The table passes no call without arguments.
    const GenericValue* first = args[0];
    // The type of the first argument picks the form: a String names the element type, an Array is
    // the source of the elements, and anything else must be another COMSafeArray.
    if (is_type(first, kStringTypeId)) {
      VARTYPE vt;
      if (!vt_of(read_ctor_argument<WString>(args, 0).view(), vt)) parameter_value_mismatch(0);
      if (args.size() < 2) not_enough();
      // An Array of sizes may be followed by one Array of lower bounds and nothing else, whereas a
      // list of Numbers has no upper limit.
      if (is_array(args[1]) && args.size() > 3) too_many();
      create(vt, bounds_from(args, 1));
    } else if (is_array(first)) {
      if (args.size() < 2) not_enough();
      const VARTYPE vt = read_ctor_argument<ElementType>(args, 1).vt;
      Bounds bounds;
      if (args.size() > 2) {
        if (is_array(args[2]) && args.size() > 4) too_many();
        bounds = bounds_from(args, 2);
        std::ranges::reverse(bounds);  // declared bounds run from dimension 1
      }
      assignFromArray(*first, vt, bounds);
    } else {
      const auto source = read_ctor_argument<Object<ICOMSafeArray>>(args, 0);
      if (args.size() > 1) too_many();
      copyFrom(source.get());
    }
  } catch (const COMException& e) {
    // Helpers shared with the methods throw the other two exceptions; a script that creates the
    // value sees one kind, with the original error object inside.
    throw CtorException(e.object().get());
  } catch (const ContextException& e) {
    throw CtorException(e.object().get());
  }
}

/// Walks every element with the first automation dimension fastest, so that the script's last index varies fastest.
class COMSafeArrayEnum final : public ImplementsAggregatable<COMSafeArrayEnum, IEnumValue> {
 public:
  /// Has nothing to walk until a value gives it an array.
  COMSafeArrayEnum() = default;
  explicit COMSafeArrayEnum(InterfacePtr<ICOMSafeArray> value) : value_(std::move(value)) { reset(); }
  // Takes a position as it is, without a reset, which lets clone() continue from where the
  // original stands.
  COMSafeArrayEnum(InterfacePtr<ICOMSafeArray> value, halvo::Vector<int64_t> position)
      : value_(std::move(value)), position_(std::move(position)) {}

  bool clone(IEnumValue** out) override {
    *out = make<COMSafeArrayEnum>(value_, position_).detach();
    return true;
  }

  bool next(GenericValue& out) override {
    if (!walking()) return false;
    const uint32_t n = value_->dimensions();
    for (uint32_t d = 0; d < n; ++d) {
      // The bounds are read again on every call, so a resize during the walk moves its end. A
      // dimension without elements ends the walk here before anything is read.
      const SAFEARRAYBOUND b = value_->bound(d);
      if (position_[d] >= int64_t{b.lLbound} + b.cElements) return false;
    }
    // The position is moved only after the element has been read, so a read that throws leaves the
    // walk where it was.
    halvo::Vector<LONG> indices(position_.begin(), position_.end());
    value_->getElement(indices.data(), out);
    // Counts like an odometer with the first dimension as its fastest wheel. For 2 by 3 elements
    // from 0 the positions are (0,0), (1,0), (0,1), (1,1), (0,2) and (1,2).
    for (uint32_t d = 0; d + 1 < n; ++d) {
      const SAFEARRAYBOUND b = value_->bound(d);
      if (++position_[d] < int64_t{b.lLbound} + b.cElements) return true;
      position_[d] = b.lLbound;
    }
    // The last dimension doesn't wrap. It runs one past its end, (0,3) in the example above, and
    // the check at the start of next() recognises this as the end.
    ++position_[n - 1];
    return true;
  }

  bool reset() override {
    position_.clear();
    if (!value_) return true;
    for (uint32_t d = 0; d < value_->dimensions(); ++d) position_.push_back(value_->bound(d).lLbound);
    return true;
  }

  bool skip(uint32_t count) override {
    if (count == 0) return true;
    if (!walking()) return false;
    const uint32_t n = value_->dimensions();
    for (uint32_t d = 0; d < n; ++d) {
      // An empty dimension has nothing to skip, and its count would be a divisor of zero below.
      if (value_->bound(d).cElements == 0) return false;
    }
    // Adds the count to the position as to a number whose digits have the dimensions' sizes. With
    // sizes 3 and 4, skipping 5 from (2,0) gives 2 + 5 = 7, so the first digit is 7 % 3 = 1 with a
    // carry of 2, and the position is (1,2).
    uint64_t carry = count;
    for (uint32_t d = 0; d + 1 < n; ++d) {
      const SAFEARRAYBOUND b = value_->bound(d);
      const uint64_t t = static_cast<uint64_t>(position_[d] - b.lLbound) + carry;
      if (t < b.cElements) {
        position_[d] = b.lLbound + static_cast<int64_t>(t);
        return true;
      }
      position_[d] = b.lLbound + static_cast<int64_t>(t % b.cElements);
      carry = t / b.cElements;
    }
    const SAFEARRAYBOUND last = value_->bound(n - 1);
    const int64_t end = int64_t{last.lLbound} + last.cElements;
    // Stops at the end however large the count is, so further calls can't push the position beyond
    // it. The result is false even when the skip used up exactly the last element.
    position_[n - 1] = std::min<int64_t>(position_[n - 1] + static_cast<int64_t>(carry), end);
    return position_[n - 1] < end;
  }

 private:
  /// A value that has been given an array of another shape since the walk began has nothing more to give.
  bool walking() const { return value_ && value_->dimensions() == position_.size() && !position_.empty(); }

  InterfacePtr<ICOMSafeArray> value_;
  // One index for each dimension, in automation's order. It is 64 bits wide because the place
  // after the last element may lie beyond the range of a LONG.
  halvo::Vector<int64_t> position_;
};

// Defined only here because it needs the complete enumerator class. The enumerator works on this
// value and not on a copy, so elements that change during a walk are seen with their new values.
void COMSafeArray::createEnumerator(IEnumValue** out) {
  *out = make<COMSafeArrayEnum>(InterfacePtr<ICOMSafeArray>(this)).detach();
}

constexpr Term kDimensionTerm{u"DimensionNumber", u"НомерИзмерения"};
constexpr Term kIndex0Term{u"Index0", u"Индекс0"};
constexpr Term kIndex1Term{u"Index1", u"Индекс1"};
constexpr Term kIndicesTerm{u"Indices", u"Индексы"};
constexpr Term kElementValueTerm{u"ElementValue", u"ЗначениеЭлемента"};
constexpr Term kElementTypeTerm{u"ElementType", u"ТипЭлемента"};
constexpr Term kSizesTerm{u"<size0>,...,<sizeN-1>", u"<разм0>,...,<размN-1>"};
constexpr Term kCountTerm{u"Count", u"Количество"};
constexpr Term kLowerBoundaryTerm{u"LowerBoundary", u"НижняяГраница"};
constexpr Term kArrayTerm{u"Array", u"Массив"};

// The default of 0 repeats what dimensionBound assumes when the argument is missing, and
// kLowerBoundary does the same for resize. The two places have to agree.
constexpr Parameter kDimension = optional(kDimensionTerm, kNumberTypeId, 0);
constexpr Parameter kIndex0 = required(kIndex0Term, kNumberTypeId);
constexpr Parameter kIndex1 = optional(kIndex1Term, kNumberTypeId);
constexpr Parameter kIndices = required(kIndicesTerm, kArrayTypeId);
constexpr Parameter kElementValue = required(kElementValueTerm, kNullTypeId);
constexpr Parameter kElementType = required(kElementTypeTerm, kStringTypeId);
constexpr Parameter kCount = required(kCountTerm, kNumberTypeId);
constexpr Parameter kLowerBoundary = optional(kLowerBoundaryTerm, kNumberTypeId, 0);

// A condition that no call meets: forms that carry it serve as descriptions, and calls go to the
// entry that has a body.
bool never(const Arguments&) { return false; }

constinit const TypeTable COMSafeArray::kType{
    .name = {u"COMSafeArray", u"COMSafeArray"},
    .id = kCOMSafeArrayTypeId,
    .instanceId = kCOMSafeArrayClsid,
    .presentation = "IDS_TYPE_PRESENTATION_SAFEARRAY",
    .constructors =
        {
            // The five forms that development tools are told about; one body tells them apart.
            {.params = {required({u"Source", u"Источник"}, kCOMSafeArrayTypeId)}, .when = never},
            {.params = {required(kArrayTerm, kArrayTypeId), kElementType, optional(kSizesTerm, kNumberTypeId)},
             .when = never},
            {.params = {required(kArrayTerm, kArrayTypeId), kElementType, kCount, kLowerBoundary}, .when = never},
            {.params = {kElementType, required(kSizesTerm, kNumberTypeId)}, .when = never},
            {.params = {kElementType, kCount, kLowerBoundary}, .when = never},
            {.body = constructor<&COMSafeArray::construct>,
             .counts = {1, std::numeric_limits<size_t>::max()},
             .described = false},
        },
    .methods =
        {
            {{u"GetType", u"GetType"}, function<&COMSafeArray::getType>, {}, kStringTypeId},
            {{u"GetLength", u"GetLength"}, function<&COMSafeArray::getLength>, {kDimension}, kNumberTypeId},
            {{u"GetLowerBound", u"GetLowerBound"}, function<&COMSafeArray::getLowerBound>, {kDimension}, kNumberTypeId},
            {{u"GetUpperBound", u"GetUpperBound"}, function<&COMSafeArray::getUpperBound>, {kDimension}, kNumberTypeId},
            {.name = {u"GetValue", u"GetValue"},
             .body = function<&COMSafeArray::getValue>,
             .params = {kIndex0},
             .variants = {{kIndex0, kIndex1}, {kIndices}}},
            {.name = {u"SetValue", u"SetValue"},
             .body = procedure<&COMSafeArray::setValue>,
             .params = {kIndex0, required(kElementValueTerm)},
             .variants = {{kIndex0, kIndex1, kElementValue}, {kIndices, kElementValue}}},
            {{u"Unload", u"Выгрузить"}, function<&COMSafeArray::unloadScript>, {}, kArrayTypeId},
            {{u"IsResizable", u"IsResizable"}, function<&COMSafeArray::isResizableScript>, {}, kBooleanTypeId},
            {{u"Resize", u"Resize"}, procedure<&COMSafeArray::resize>, {kCount, kLowerBoundary}},
            {{u"GetDimensions", u"GetDimensions"}, function<&COMSafeArray::getDimensions>, {}, kNumberTypeId},
        },
};

const ScriptClass<COMSafeArray> kCOMSafeArrayClass;
const ClassEntry<COMSafeArrayEnum> kCOMSafeArrayEnumClass{kCOMSafeArrayEnumClsid};

}  // namespace

SharedPtr<SafeArrayHolder> SafeArrayHolder::create(VARTYPE vt, std::span<const SAFEARRAYBOUND> bounds) {
  // The bounds come in the script's order, while SafeArrayCreate expects dimension 1 first. Sizes
  // {2, 3} are passed as {3, 2}, and rgsabound then holds 2 and 3 again, which is why the script's
  // dimension numbers fit it directly.
  Bounds reversed(bounds.rbegin(), bounds.rend());
  OwnedSafeArray psa(
      SafeArrayCreate(vt ? vt : VARTYPE(VT_VARIANT), static_cast<UINT>(reversed.size()), reversed.data()));
  // SafeArrayCreate reports failure only by returning null, so whatever the cause, the caller sees
  // a bad element type.
  if (!psa.get()) throw COMException(DISP_E_BADVARTYPE);
  return SharedPtr<SafeArrayHolder>::make(std::move(psa), vt);
}

SharedPtr<SafeArrayHolder> SafeArrayHolder::copy(SAFEARRAY* psa, VARTYPE vt) {
  OwnedSafeArray copy;
  check_hresult(SafeArrayCopy(psa, copy.out()));
  // The passed type matters only when the copy records none of its own.
  const VARTYPE stored = safearray_get_vartype(copy.get());
  return SharedPtr<SafeArrayHolder>::make(std::move(copy), stored != VT_EMPTY ? stored : vt);
}

VARTYPE SafeArrayHolder::elementType() const noexcept {
  // The feature flags are asked first, since they tell strings, interfaces and variants apart
  // without a stored type. A holder without an array has no flags and falls through to vartype_.
  const USHORT features = array_.get() ? array_.get()->fFeatures : 0;
  if (features & FADF_BSTR) return VT_BSTR;
  if (features & FADF_UNKNOWN) return VT_UNKNOWN;
  if (features & FADF_DISPATCH) return VT_DISPATCH;
  if (features & FADF_VARIANT) return VT_VARIANT;
  if (features & FADF_HAVEVARTYPE) {
    // A stored type of zero says nothing, so it also falls through to the type that the holder was
    // given.
    if (const VARTYPE stored = safearray_get_vartype(array_.get())) return stored;
  } else if (features & FADF_RECORD) {
    return VT_USERDEFINED;
  }
  return vartype_;
}

InterfacePtr<IValue> make_com_safe_array(SharedPtr<SafeArrayHolder> holder, bool typeCache) {
  auto value = make<COMSafeArray>();
  value->attach(std::move(holder), typeCache);
  return InterfacePtr<IValue>(value.get());
}

}  // namespace vorn
