/*
 * Times conversions, safe array unloading, COM calls, member lookup and type library building as
 * pairs of bodies, which the Comparison constants near the end register while the program's static
 * objects are built. Input is mostly prepared before the timed loop, and both bodies of a pair
 * repeat the same number of operations unless the pair measures growth. described_methods() makes
 * the type information that BenchCalc hands out, and the call and lookup benchmarks find their
 * methods through it. The Qt peers are called through their meta-objects, so the generated moc
 * code is included at the end of this source.
 */
#include <QDateTime>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QVariant>
#include <string>
#include <unordered_map>
#include <vector>

#include <vorn/automation/com_object.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/base/com/implements.h>
#include <vorn/collections/array.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/type_info.h>
#include <vorn/ole/variant.h>

#include "comparison.h"
#include "support/script.h"
#include "support/test_process.h"

/// The peer of the automation object's two-argument method.
class PeerCalc : public QObject {
  Q_OBJECT

 public:
  // Q_INVOKABLE enters the method in the meta-object under its normalized signature,
  // "add(QVariant,QVariant)", without const and references. com_call_qt looks it up by that text,
  // so the two must change together.
  Q_INVOKABLE QVariant add(const QVariant& a, const QVariant& b) { return QVariant(a.toInt() + b.toInt()); }
};

/// The peer's list, whose element is read through a slot found by its index.
class PeerList : public QObject {
  Q_OBJECT

 public:
  // The index must be within the list, since at() doesn't accept one outside it; invoke_peer
  // passes 0, the place of the single element.
  Q_INVOKABLE QVariant get(const QVariant& index) const { return items.at(index.toInt()); }

  QVariantList items{QVariant(7)};
};

namespace vorn::bench {
namespace {

constexpr int32_t kValueCount = 1'000'000;
constexpr int32_t kSide = 1000;
constexpr char16_t kText[] = u"twenty units of text";
// std::size counts the terminating zero too, so the array has 21 elements for 20 units of text.
static_assert(std::size(kText) - 1 == 20);

/// The i-th of the values both sides convert: an integer, a fraction, a string or a date, in turn.
struct Sample {
  int kind;
  int32_t integer;
  double fraction;
  int day;
};

// For i = 5 this gives kind 1, fraction 5.25 and day 6. The day stays within 1 to 28, which every
// month has; dates are the samples with i % 4 == 3, so their days are 4, 8 and so on up to 28.
Sample sample(int32_t i) { return {i % 4, i, i + 0.25, i % 28 + 1}; }

void round_trip_ours(benchmark::State& state) {
  // Declared first so that it is destroyed last, after the values made while it exists.
  const test::TestProcess process;
  std::vector<Value> values;
  values.reserve(kValueCount);
  for (int32_t i = 0; i < kValueCount; ++i) {
    const Sample s = sample(i);
    switch (s.kind) {
      case 0:
        values.emplace_back(Numeric(s.integer));
        break;
      case 1:
        values.emplace_back(Numeric(s.fraction));
        break;
      case 2:
        values.emplace_back(WString(kText));
        break;
      default:
        values.emplace_back(Date(2024, 5, s.day, 12, 30));
        break;
    }
  }
  for (auto _ : state) {
    for (const Value& value : values) {
      // The variant and the value are new for each element, so making and destroying them counts
      // in the time.
      OwnedVariant v;
      value_to_variant_val(value, v.get());
      Value back;
      variant_to_value(v.get(), back);
      benchmark::DoNotOptimize(back);
    }
  }
}

void round_trip_qt(benchmark::State& state) {
  // Made once: QString shares its data, so each QVariant made from it below takes a reference and
  // doesn't copy the text.
  const QString text = QString::fromUtf16(kText);
  for (auto _ : state) {
    for (int32_t i = 0; i < kValueCount; ++i) {
      // Unlike in round_trip_ours, the sample is drawn inside the timed loop, because making the
      // QVariant from the plain value is half of the round trip here.
      const Sample s = sample(i);
      QVariant v;
      switch (s.kind) {
        case 0:
          v = QVariant(s.integer);
          benchmark::DoNotOptimize(v.toInt());
          break;
        case 1:
          v = QVariant(s.fraction);
          benchmark::DoNotOptimize(v.toDouble());
          break;
        case 2:
          v = QVariant(text);
          benchmark::DoNotOptimize(v.toString());
          break;
        default:
          v = QVariant(QDateTime(QDate(2024, 5, s.day), QTime(12, 30)));
          benchmark::DoNotOptimize(v.toDateTime());
          break;
      }
    }
  }
}

void unload_ours(benchmark::State& state) {
  const test::TestProcess process;
  // Each bound is an element count followed by a lower index, so both dimensions run from 0 to
  // 999.
  const SAFEARRAYBOUND bounds[] = {{kSide, 0}, {kSide, 0}};
  SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
  // The elements lie in one block of 1,000,000 four-byte integers, which lets a single index fill
  // both dimensions.
  auto* data = static_cast<int32_t*>(psa->pvData);
  for (int32_t i = 0; i < kSide * kSide; ++i) data[i] = i;
  const Value array(make_com_safe_array(SharedPtr<SafeArrayHolder>::make(psa, VT_I4), true));
  for (auto _ : state) {
    // Each round goes both ways: the array is unloaded into a script value, and a new safe array
    // is constructed from that value.
    const Value unloaded = test::call_method(array, u"Unload");
    benchmark::DoNotOptimize(test::construct(u"COMSafeArray", {unloaded, WString(u"VT_I4")}));
  }
}

void unload_qt(benchmark::State& state) {
  std::vector<int32_t> flat(static_cast<size_t>(kSide) * kSide);
  for (size_t i = 0; i < flat.size(); ++i) flat[i] = static_cast<int32_t>(i);
  for (auto _ : state) {
    QVariantList rows;
    for (int32_t r = 0; r < kSide; ++r) {
      QVariantList row;
      // The rows lie one after another in `flat`, so row 2, column 3 is element 2003.
      for (int32_t c = 0; c < kSide; ++c) row.append(flat[static_cast<size_t>(r) * kSide + c]);
      // The explicit QVariant keeps the row as one element. Appending the list itself would add
      // its thousand cells to `rows` one by one.
      rows.append(QVariant(row));
    }
    std::vector<int32_t> back;
    back.reserve(flat.size());
    for (const QVariant& row : rows) {
      for (const QVariant& cell : row.toList()) back.push_back(cell.toInt());
    }
    benchmark::DoNotOptimize(back);
  }
}

constexpr int32_t kCallCount = 1'000'000;
constexpr int32_t kMemberCount = 1000;
constexpr int32_t kLookupCount = 1'000'000;

/// A dispatch interface whose methods are "Member0" to "Member<count - 1>", DISPIDs from 1, each taking two longs and
/// giving one.
InterfacePtr<ITypeInfo> described_methods(int32_t count) {
  const auto library = create_type_library();
  ICreateTypeInfo* created = nullptr;
  library->CreateTypeInfo(const_cast<LPOLESTR>(u"IBench"), TKIND_DISPATCH, &created);
  const auto type = InterfacePtr<ICreateTypeInfo>::adopt(created);
  type->SetGuid("0b3c1f52-6d7e-4a81-9c2d-5e6f7a8b9c01"_guid);
  // One pair of descriptions serves all the methods; each FUNCDESC only points to it, so it has to
  // outlive the loop.
  ELEMDESC params[2]{};
  params[0].tdesc.vt = params[1].tdesc.vt = VT_I4;
  params[0].paramdesc.wParamFlags = params[1].paramdesc.wParamFlags = PARAMFLAG_FIN;
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < count; ++i) {
    FUNCDESC desc{};
    // Member0 gets DISPID 1, because 0 is DISPID_VALUE, which marks an object's default member.
    desc.memid = i + 1;
    desc.funckind = FUNC_DISPATCH;
    desc.invkind = INVOKE_FUNC;
    desc.callconv = CC_STDCALL;
    desc.cParams = 2;
    desc.lprgelemdescParam = params;
    desc.elemdescFunc.tdesc.vt = VT_I4;
    type->AddFuncDesc(static_cast<UINT>(i), &desc);
    std::u16string name = u"Member";
    for (const char c : std::to_string(i)) name += static_cast<char16_t>(c);
    // The method's own name comes first and its parameters' names follow, which makes three names
    // for two parameters.
    LPOLESTR list[] = {name.data(), const_cast<LPOLESTR>(u"a"), const_cast<LPOLESTR>(u"b")};
    type->SetFuncAndParamNames(static_cast<UINT>(i), list, 3);
  }
  type->LayOut();
  return query<ITypeInfo>(type.get());
}

/// Adds its two arguments, whichever method is called.
class BenchCalc final : public Implements<BenchCalc, IDispatch> {
 public:
  explicit BenchCalc(InterfacePtr<ITypeInfo> info) : info_(std::move(info)) {}

  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 1;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    *out = InterfacePtr<ITypeInfo>(info_).detach();
    return S_OK;
  }
  // No name is resolved here, so a caller has to find the methods through the type information.
  HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override {
    result->vt = VT_I4;
    // DISPPARAMS holds the arguments in reverse, so rgvarg[1] is the first: for 7 and 2 the result
    // is 9. The types aren't looked at, so callers must pass two VT_I4 arguments and a place for
    // the result.
    result->lVal = params->rgvarg[1].lVal + params->rgvarg[0].lVal;
    return S_OK;
  }

 private:
  InterfacePtr<ITypeInfo> info_;
};

void com_call_ours(benchmark::State& state) {
  const test::TestProcess process;
  const auto object = make<BenchCalc>(described_methods(1));
  const auto value = dispatch_to_value(object.get(), true);
  const auto context = query<IContext_>(value.get());
  // The lookup happens once, outside the timing, and its lower-case name has to match the declared
  // "Member0".
  const int32_t method = context->findMethod(u"member0");
  Value a(7);
  Value b(2);
  // The list holds pointers, so `a` and `b` must live as long as it is used.
  Arguments args{&a, &b};
  for (auto _ : state) {
    for (int32_t i = 0; i < kCallCount; ++i) {
      Value result;
      context->call(method, &result, args);
      benchmark::DoNotOptimize(result);
    }
  }
}

void com_call_qt(benchmark::State& state) {
  PeerCalc object;
  const QMetaObject& type = *object.metaObject();
  const QMetaMethod method = type.method(type.indexOfMethod("add(QVariant,QVariant)"));
  const QVariant a(7);
  const QVariant b(2);
  for (auto _ : state) {
    for (int32_t i = 0; i < kCallCount; ++i) {
      QVariant result;
      // A direct connection runs the method before invoke() returns, so `result` is already filled
      // on the next line.
      method.invoke(&object, Qt::DirectConnection, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                    Q_ARG(QVariant, b));
      benchmark::DoNotOptimize(result);
    }
  }
}

constexpr int32_t kInvokeCount = 1'000'000;

void invoke_ours(benchmark::State& state) {
  const test::TestProcess process;
  const auto array = create_value_array();
  array->insert(0, Value(7));
  const auto served = value_to_dispatch(query<IValue>(array).get());
  auto* name = const_cast<char16_t*>(u"Get");
  DISPID get = DISPID_UNKNOWN;
  // The DISPID is asked for once; the timed loop measures Invoke alone, without the name lookup.
  served->GetIDsOfNames(kNullGuid, &name, 1, 0, &get);
  for (auto _ : state) {
    for (int32_t i = 0; i < kInvokeCount; ++i) {
      // An integer variant owns nothing, so it needs no clearing after the call.
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = 0;
      DISPPARAMS params{&index, nullptr, 1, 0};
      OwnedVariant result;
      // Both flags together are what a caller passes when it can't tell a method from a property
      // read, as script engines do.
      served->Invoke(get, kNullGuid, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &params, result.out(), nullptr,
                     nullptr);
      benchmark::DoNotOptimize(result.get().lVal);
    }
  }
}

void invoke_peer(benchmark::State& state) {
  PeerList list;
  const QMetaObject& type = *list.metaObject();
  const QMetaMethod get = type.method(type.indexOfMethod("get(QVariant)"));
  for (auto _ : state) {
    for (int32_t i = 0; i < kInvokeCount; ++i) {
      QVariant result;
      get.invoke(&list, Qt::DirectConnection, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, QVariant(0)));
      benchmark::DoNotOptimize(result);
    }
  }
}

/// The names looked up: each member's name in a letter case of its own.
std::vector<std::u16string> mixed_case_names() {
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < kMemberCount; ++i) {
    // Member 7 is sought as "mEMBER7" and member 8 as "MemBer8"; neither spelling equals the
    // declared "Member", so an exact comparison would find nothing.
    std::u16string name = i % 2 ? u"mEMBER" : u"MemBer";
    for (const char c : std::to_string(i)) name += static_cast<char16_t>(c);
    names.push_back(std::move(name));
  }
  return names;
}

void find_member_ours(benchmark::State& state) {
  const test::TestProcess process;
  const auto object = make<BenchCalc>(described_methods(kMemberCount));
  const auto type = get_com_type(object.get(), false);
  const auto def = query<IContextDef>(type.get());
  const auto names = mixed_case_names();
  for (auto _ : state) {
    // The index wraps around, so each of the 1000 names is looked up 1000 times.
    for (int32_t i = 0; i < kLookupCount; ++i) benchmark::DoNotOptimize(def->findMethod(names[i % kMemberCount]));
  }
}

void find_member_peer(benchmark::State& state) {
  std::unordered_map<std::u16string, int32_t> members;
  for (int32_t i = 0; i < kMemberCount; ++i) {
    std::u16string name = u"member";
    for (const char c : std::to_string(i)) name += static_cast<char16_t>(c);
    members.emplace(std::move(name), i);
  }
  const auto names = mixed_case_names();
  for (auto _ : state) {
    for (int32_t i = 0; i < kLookupCount; ++i) {
      // The key is a copy because lowering changes it in place. Copying and lowering are timed, as
      // they are the price of ignoring case with a plain hash map.
      std::u16string key = names[i % kMemberCount];
      for (char16_t& c : key) c = static_cast<char16_t>(QChar::toLower(c));
      const auto found = members.find(key);
      benchmark::DoNotOptimize(found == members.end() ? -1 : found->second);
    }
  }
}

constexpr int32_t kLibraryTypes = 500;

/// A library of `types` types, each a record of one field, and one interface that refers to all of them and
/// implements each, laid out.
void build_library(int32_t types) {
  const auto library = create_type_library();
  std::vector<InterfacePtr<ITypeInfo>> made;
  for (int32_t i = 0; i < types; ++i) {
    std::u16string name = u"Type";
    for (const char c : std::to_string(i)) name += static_cast<char16_t>(c);
    ICreateTypeInfo* type = nullptr;
    library->CreateTypeInfo(name.data(), TKIND_RECORD, &type);
    VARDESC field{};
    field.elemdescVar.tdesc.vt = VT_I4;
    type->AddVarDesc(0, &field);
    // The query adds a reference of its own, so the type stays alive in `made` after the Release
    // below.
    made.push_back(query<ITypeInfo>(type));
    type->Release();
  }
  ICreateTypeInfo* all = nullptr;
  library->CreateTypeInfo(const_cast<LPOLESTR>(u"All"), TKIND_INTERFACE, &all);
  for (const auto& type : made) {
    HREFTYPE href;
    // An HREFTYPE has meaning only within the type information that issued it, so `all` must take
    // in each type before it can name it as implemented.
    all->AddRefTypeInfo(type.get(), &href);
    all->AddImplType(static_cast<UINT>(-1), href);
  }
  all->LayOut();
  all->Release();
}

// The peer is the same work at a sixteenth of the size.
void library_growth_ours(benchmark::State& state) {
  // This builds 8000 types against the peer's 500. Work that grows linearly takes about 16 times
  // as long, within the goal of 20, while quadratic work would take about 256 times as long.
  for (auto _ : state) build_library(16 * kLibraryTypes);
}

void library_growth_peer(benchmark::State& state) {
  for (auto _ : state) build_library(kLibraryTypes);
}

const Comparison kRoundTrip{"variant/round-trip", 1.5, round_trip_ours, round_trip_qt};
const Comparison kUnload{"safearray/unload", 1.5, unload_ours, unload_qt};
const Comparison kCOMCall{"com/call", 1.5, com_call_ours, com_call_qt};
const Comparison kFindMember{"com/find-member", 1.0, find_member_ours, find_member_peer};
const Comparison kInvoke{"dispatch/invoke", 1.0, invoke_ours, invoke_peer};
const Comparison kLibraryGrowth{"typelib/build-growth16", 20.0, library_growth_ours, library_growth_peer};

}  // namespace
}  // namespace vorn::bench

#include "automation_bench.moc"
