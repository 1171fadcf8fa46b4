// A component library that adds one script type: Till, which sums prices exactly.

#include <vorn/scom/components.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>

using namespace vorn;

namespace {

// Adds a script type that keeps a running total of price times quantity. kType binds the script's
// names to add() and total(), kTillClass is built from that table, and SCOM_Main hands each phase
// to the module.
class Till final : public ScriptObject<Till> {
 public:
  static const TypeTable kType;

 private:
  void add(Arguments& args) {
    Numeric price, quantity;
    get_numeric_value(args, 0, price, /*strict=*/true);
    get_numeric_value(args, 1, quantity, /*strict=*/true);
    // Numeric is decimal, so no binary rounding creeps in: 19.99 × 300 and then 0.1 × 3 give
    // 5997.3.
    total_ += price * quantity;
  }

  Numeric total() const { return total_; }

  Numeric total_;
};

// Quantity may be left out and then counts as 1; Price is required. Total has a getter only.
constinit const TypeTable Till::kType{
    .name = {u"Till", u"Касса"},
    .id = "c4a1f0d2-86b7-4e39-a5c8-1d93e7b2604a"_guid,
    .constructors = {kDefaultConstructor},
    .properties = {{{u"Total", u"Итог"}, kNumberTypeId, getter<&Till::total>}},
    .methods = {{{u"Add", u"Добавить"},
                 procedure<&Till::add>,
                 {required({u"Price", u"Цена"}, kNumberTypeId),
                  optional({u"Quantity", u"Количество"}, kNumberTypeId, 1)}}},
};

const ScriptClass<Till> kTillClass;

}  // namespace

SCOM_Module& vorn::this_module() noexcept {
  static constinit SCOM_Module module{"till"};
  return module;
}

int32_t SCOM_Main(SCOM_Process* process, SCOM_ClassRegistrar* registrar, ComponentPhase phase) {
  this_module().handlePhase(process, registrar, phase);
  return 0;
}
