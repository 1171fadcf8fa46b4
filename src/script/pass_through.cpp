#include <vorn/scom/class_map.h>
#include <vorn/script/pass_through.h>

namespace vorn {
namespace {

class PassThrough final : public ImplementsAggregatable<PassThrough, IPassThrough> {
 public:
  InterfacePtr<IUnknown> substitute1(const void*, const void*, IUnknown* object) override { return object; }
  InterfacePtr<IUnknown> substitute2(const void*, const void*, IUnknown* object) override { return object; }
  InterfacePtr<IUnknown> substitute3(const void*, const void*, IUnknown* object) override { return object; }
  InterfacePtr<IUnknown> substitute4(const void*, const void*, IUnknown* object) override { return object; }
  InterfacePtr<IUnknown> substitute5(const void*, const void*, IUnknown* object) override { return object; }

  void notify1() override {}
  void notify2() override {}
  void notify3() override {}
  void notify4() override {}
  void notify5() override {}
  void notify6() override {}
  void notify7() override {}
  void notify8() override {}
  void notify9() override {}
  void notify10() override {}
  void notify11() override {}
  void notify12() override {}

  CString text() override { return {}; }
  int32_t number() override { return 0; }
};

const ClassEntry<PassThrough> kPassThroughClass{kPassThroughClsid};

}  // namespace
}  // namespace vorn
