#include <barrier>

#include <gtest/gtest.h>

#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/pass_through.h>
#include <vorn/script/value_bases.h>

#include "fake_context.h"
#include "support/process_test.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

constexpr GUID kCountedTypeId = "5c7a0002-0000-4000-8000-000000000001"_guid;

/// A type with a new object, and a new definition, for every request.
class CountedType final : public Implements<CountedType, ObjectTypeVorn, ContextDefVorn, IContextDefProvider> {
 public:
  static inline std::atomic<int> alive = 0;
  static inline std::barrier<>* meeting = nullptr;

  CountedType() {
    ++alive;
    if (meeting) meeting->arrive_and_wait();
  }
  ~CountedType() { --alive; }

  const GUID& getCLSID() override { return kCountedTypeId; }
  InterfacePtr<IValue> createIValue() override { return create_null_value(); }
  int32_t findProp(std::u16string_view) override { return 7; }
  int32_t findMethod(std::u16string_view) override { return kNoMember; }
  void getContextDef(IContextDef** out) override { *out = InterfacePtr<IContextDef>(this).detach(); }
};
const ClassEntry<CountedType> kCountedTypeClass{kCountedTypeId};

struct Object final : ImplementsOwned<Object, ValueImplBase, IContextExtImplBase> {
  const GUID& getTypeCLSID() override { return typeId; }
  GUID typeId = kCountedTypeId;
};

class BasesTest : public ProcessTest {
 protected:
  /// Two threads each fetch an object of their own; both must end up with the same one.
  void expectOneSurvivor(const std::function<void*()>& fetch) {
    const int before = CountedType::alive;
    std::barrier meeting(2);
    CountedType::meeting = &meeting;
    void* seen[2] = {};
    run_concurrently(2, [&](int thread) {
      const ThreadAttach attach(nullptr, &process());
      seen[thread] = fetch();
    });
    CountedType::meeting = nullptr;
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(CountedType::alive, before + 1);
  }

  void TearDown() override { EXPECT_EQ(CountedType::alive, 0); }
};

TEST_F(BasesTest, RacingThreadsKeepOneTypeAndOneDefinition) {
  Object object;
  ContextDefExternLazed lazy;
  lazy.setTypeCLSID(kCountedTypeId);
  expectOneSurvivor([&] { return object.getIType(); });
  expectOneSurvivor([&] { return object.getIContextDef(); });
  expectOneSurvivor([&] { return lazy.IContext_getIContextDef(); });
}

TEST_F(BasesTest, CopiesShareTheDefinitionAndMovesTakeIt) {
  struct Holder : ContextDefExternBase {
    using ContextDefExternBase::ContextDefExternBase;
    using ContextDefExternBase::IContextDef_findProp;
  };
  Holder first(&kCountedTypeId);
  Holder second(&kNullGuid);
  EXPECT_EQ(second.IContextDef_findProp(u"Any"), kNoMember);

  second = first;
  Holder third = std::move(first);
  EXPECT_EQ(first.IContext_getIContextDef(), nullptr);  // NOLINT(bugprone-use-after-move)
  second.setIContextDef(nullptr);
  EXPECT_EQ(third.IContextDef_findProp(u"Any"), 7);
  EXPECT_EQ(CountedType::alive, 1);
}

TEST_F(BasesTest, ObjectValueHasOnlyItsTypeNameAndItsIdentity) {
  Object object;
  Object typeless;
  typeless.typeId = kNullGuid;
  process().setScriptVariant(kRussian);

  WString text;
  EXPECT_TRUE(object.getString(text));
  EXPECT_EQ(text, u"НеизвестныйОбъект");
  EXPECT_EQ(typeless.getIType(), nullptr);
  EXPECT_TRUE(typeless.getString(text) && text.empty());

  Numeric number = 5;
  EXPECT_TRUE(!object.getNumeric(number) && number.isZero());
  EXPECT_TRUE(object.isEqual(&object));
  EXPECT_FALSE(object.isEqual(&typeless));
}

TEST_F(BasesTest, PassThroughHandsBackTheObjectWithAReference) {
  const auto object = fake_context({});
  const auto same = create_instance<IPassThrough>(kPassThroughClsid)->substitute3(nullptr, nullptr, object.get());
  EXPECT_EQ(same.get(), object->asUnknown());
  EXPECT_EQ(object->refcount(), 2);
}

}  // namespace
}  // namespace vorn::test
