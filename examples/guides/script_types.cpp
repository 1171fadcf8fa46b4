// A script type of the program's own, Counter, with a type object of its own, and an enumeration, Season.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <tsu/utf8.h>
#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception.h>
#include <vorn/scom/scom_module.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/script_class.h>
#include <vorn/threads/process.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/type.h>
#include <vorn/values/value.h>

using namespace vorn;

// Defines two script types, Counter and Season, and uses them by name as a script would. The
// tables kType and kSeason tie English and Russian names to C++ members and values, and the
// constants kCounterClass and kSeasonClass are built from them. main() starts a process on this
// module, and count() then makes a Counter, calls its members through a context and prints the
// results. A Counter's whole state is one total, which serialize() writes and CounterType reads
// back.
SCOM_Module& vorn::this_module() noexcept {
  static constinit SCOM_Module module{"script_types"};
  return module;
}

constexpr Term kStepTerm{u"Step", u"Шаг"};

class Counter final : public ScriptObject<Counter, ISerializableValue> {
 public:
  static const TypeTable kType;

  // deserialize() passes the stored total here; a Counter made by a script gets its total from
  // start().
  explicit Counter(uint64_t total = 0) noexcept : total_(total) {}

  // The stored form is this one 64-bit number. deserialize() reads the same type from the same
  // stream, so the two change together.
  void serialize(IOutPersistenceStorage* storage) override { storage->listStream()->put(total_); }

 private:
  // Takes the raw arguments to tell an omitted start from a given one: `New Counter()` begins at
  // 0, `New Counter(5)` at 5.
  void start(Arguments& args) { total_ = defined(args, 0) ? get_index(args, 0) : 0; }
  // Has no default of its own: the 1 for an omitted step stands in kType.
  void add(size_t step) { total_ += step; }
  size_t total() const { return total_; }
  bool isZero() const { return total_ == 0; }

  uint64_t total_;
};

// Constant-initialized, so the table is complete before kCounterClass is constructed from it at
// start-up.
constinit const TypeTable Counter::kType{
    .name = {u"Counter", u"Счетчик"},
    .id = "9d2f6a10-3b7c-4e55-8a41-c0e7d5b2f983"_guid,
    .constructors = {{constructor<&Counter::start>, {optional({u"Start", u"Начало"}, kNumberTypeId)}}},
    .properties = {{{u"Total", u"Итог"}, kNumberTypeId, getter<&Counter::total>}},
    .methods = {{{u"Add", u"Добавить"}, procedure<&Counter::add>, {optional(kStepTerm, kNumberTypeId, 1)}},
                {{u"IsZero", u"РавенНулю"}, function<&Counter::isZero>, {}, kBooleanTypeId}},
};

/// Counter's type object, which reads the stored form that Counter::serialize writes.
class CounterType final : public ScriptTypeWith<CounterType, IValueDeserializer> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) override {
    return make<Counter>(storage->listStream()->next<uint64_t>());
  }
};

// Naming CounterType here gives Counter the type object that can deserialize it.
const ScriptClass<Counter, CounterType> kCounterClass;

enum class Season : int32_t { Winter = 0, Summer = 1 };

// A constant of its own because count() also needs it, to look up a value of the enumeration.
constexpr GUID kSeasonTypeId = "c07a6e21-8d4b-4f93-a5e2-19b6d3f08c47"_guid;

constexpr EnumerationTable kSeason{
    .name = {u"Season", u"ВремяГода"},
    .id = kSeasonTypeId,
    .factoryTypeId = "4b1e07c2-95ad-4f38-b6d0-2a8c71e3f594"_guid,
    .factoryId = "e63a58d9-0c24-47b1-9f7e-d5b0429a6c18"_guid,
    .items = {{Season::Winter, {u"Winter", u"Зима"}}, {Season::Summer, {u"Summer", u"Лето"}}},
};

const EnumerationClass kSeasonClass{kSeason};

void print(const char* what, const Value& value) {
  std::printf("%s: %s\n", what, tsu::to_utf8(to_string(value)).c_str());
}

/// Makes a Counter as `New Счетчик(5)` does, and calls its members by name as an interpreter does.
void count() {
  Value start = 5;
  // Arguments holds pointers, so the values it points to must outlive the call.
  Arguments from{&start};
  const Value counter = Type(u"Счетчик").ctor(from);
  // Members are reached in two steps: the context finds a name's number, then calls or reads by
  // that number.
  const auto context = query_context(counter.getIValue());
  Arguments none;
  context->call(context->findMethod(u"Add"), nullptr, none);  // the step's default, 1
  Value step = 4;
  Arguments by{&step};
  // The Russian name in lower case finds the same Add. The total has gone from 5 to 6 by the
  // default step, and 4 more make 10.
  context->call(context->findMethod(u"добавить"), nullptr, by);
  Value total;
  context->getPropVal(context->findProp(u"Total"), total);
  print("Total", total);  // 10
  Value zero;
  // A function needs somewhere to put its result; the calls to Add, a procedure, pass null
  // instead.
  context->call(context->findMethod(u"IsZero"), &zero, none);
  print("IsZero", zero);                                       // No
  print("Season", enum_value(kSeasonTypeId, Season::Summer));  // Summer
}

int main(int argc, char** argv) {
  if (argc > 1) {
    // It takes no arguments: --help says how to run it, and any other is a misuse, which exits with 2.
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help) std::fprintf(stderr, "%s: unknown argument '%s'\n", argv[0], argv[1]);
    std::fprintf(help ? stdout : stderr, "usage: %s\nCounts with a script type of its own.\n", argv[0]);
    return help ? EXIT_SUCCESS : 2;
  }
  Process process{&this_module()};
  try {
    process.init();
    count();
  } catch (const Exception& error) {
    std::fprintf(stderr, "%s\n", tsu::to_utf8(error.descr()).c_str());
    return EXIT_FAILURE;
  }
}
