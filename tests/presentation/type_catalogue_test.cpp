/*
 * Checks the multicaster, a type catalogue that passes each question on to the registered
 * providers and joins their answers. A test fills in scripts and registers a factory for each;
 * creating the multicaster then creates the fakes, which answer from their scripts and add their
 * letter to a common log. The log shows who was asked and in what order: lists, widths and
 * setObject reach every provider, while other questions stop at the first that answers. Providers
 * have to be registered before the multicaster is created, since it keeps the set it found then.
 */
#include <string>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/catalogue/builtin_type_catalogue.h>
#include <vorn/objects/value_field_info.h>
#include <vorn/presentation/type_catalogue.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/values/type_domain_pattern.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

// What a fake provider answers, and the log of the calls that reached it.
struct ProviderScript {
  char name = '?';
  // Not owned, and written through without a null check, so it must be set before a provider is
  // called.
  std::string* log = nullptr;
  uint32_t width = 0;
  bool answers = false;
  InterfacePtr<IUnknown> object;
};

class FakeProvider final : public Implements<FakeProvider, ITypeCatalogue, ITypeCatalogueSetup> {
 public:
  // Keeps a reference to the script and no copy, so a test can change the answers of a provider
  // that already exists.
  explicit FakeProvider(const ProviderScript* script) : script_(*script) {}

  void getTypes(const GUID&, int32_t, halvo::Vector<TypeCatalogueRecord>& out) override {
    note();
    // Appends without clearing, which lets the lists of several providers join in one vector.
    out.push_back({.code = script_.name});
  }
  bool getTypeInfo(const GUID&, int32_t, TypeCatalogueRecord& out) override {
    note();
    // The output is written only along with a true answer, so a provider that declines leaves the
    // caller's value alone.
    if (script_.answers) out.code = script_.name;
    return script_.answers;
  }
  // The comma operator logs the call first and then yields the answer.
  bool reservedQuery(const void*, const void*) override { return note(), script_.answers; }
  uint32_t getDefaultWidth(const TypeDomainPattern&) override { return note(), script_.width; }
  InterfacePtr<IValueFieldInfo> getValueFieldInfo(const GUID&, uint8_t) override {
    note();
    return query<IValueFieldInfo>(script_.object);
  }
  InterfacePtr<IUnknown> reservedObject(const void*) override { return note(), script_.object; }
  bool reservedCheck(const void*, const void*, const void*) override { return note(), script_.answers; }
  bool getTypeMask(const GUID&, uint32_t& out) override {
    note();
    if (script_.answers) out = 3;
    return script_.answers;
  }
  bool supportsFillCheck(const GUID&, bool& out) override {
    note();
    if (script_.answers) out = true;
    return script_.answers;
  }
  void setObject(IUnknown*, const GUID&) override { note(); }

 private:
  void note() const { *script_.log += script_.name; }

  const ProviderScript& script_;
};

// Hands the same script to each provider it creates; the script has to outlive the factory and its
// providers.
class FakeProviderFactory final : public Implements<FakeProviderFactory, IClassFactory> {
 public:
  explicit FakeProviderFactory(const ProviderScript* script) : script_(script) {}
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    return create_class_object<FakeProvider>(outer, iid, out, script_);
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  const ProviderScript* script_;
};

// Its answers are empty because the tests compare only which object comes back.
class FakeFieldInfo final : public Implements<FakeFieldInfo, IValueFieldInfo> {
 public:
  int32_t getFieldCount() override { return 0; }
  ValueFieldRecord getField(uint32_t) override { return {}; }
  ValueFieldRecord getWholeValueField() override { return {}; }
  bool describeField(const ValueFieldRecord&, ValueFieldInfo&) override { return false; }
};

// Holds the scripts in an array of four, so their addresses stay fixed while factories and
// providers point to them, and one test can register at most four providers.
class TypeCatalogueMulticasterTest : public ProcessTest {
 protected:
  // The module's own provider would answer before the fakes.
  TypeCatalogueMulticasterTest() { registrar().revokeClass(kTypeCatalogueClsid); }

  // Registers providers named a, b, c... with those widths and answers, in that order.
  void addProviders(std::initializer_list<std::pair<uint32_t, bool>> providers) {
    for (const auto& [width, answers] : providers) {
      ProviderScript& script = scripts[count];
      script = {.name = static_cast<char>('a' + count), .log = &log, .width = width, .answers = answers};
      // The running number goes into the first field, so each provider gets a class id of its own.
      const GUID clsid{0x5a1e0000U + static_cast<uint32_t>(count), 0x1, 0x4, {0x80, 0, 0, 0, 0, 0, 0, 1}};
      registrar().registerClass(clsid, make<FakeProviderFactory>(&script).get(), ClassKind::PerRequest, "tests");
      registrar().registerCategory(clsid, ITypeCatalogue::kIid);
      // Carries on over later calls: a second addProviders continues with the next letter and
      // script.
      ++count;
    }
  }

  InterfacePtr<ITypeCatalogue> multicaster() { return create_instance<ITypeCatalogue>(kTypeCatalogueMulticasterClsid); }

  std::string log;
  ProviderScript scripts[4];
  int count = 0;
};

TEST_F(TypeCatalogueMulticasterTest, WithoutProvidersAnswersNothing) {
  const auto catalogue = multicaster();
  ASSERT_TRUE(catalogue);
  halvo::Vector<TypeCatalogueRecord> records;
  catalogue->getTypes(kNullGuid, 0, records);
  EXPECT_TRUE(records.empty());
  TypeCatalogueRecord record;
  EXPECT_FALSE(catalogue->getTypeInfo(kNullGuid, 0, record));
  EXPECT_EQ(catalogue->getDefaultWidth(TypeDomainPattern()), 0U);
  EXPECT_FALSE(catalogue->getValueFieldInfo(kNullGuid, 0));
  EXPECT_FALSE(catalogue->reservedObject(nullptr));
  uint32_t mask = 7;
  EXPECT_FALSE(catalogue->getTypeMask(kNullGuid, mask));
  // When nobody answers, the caller's value must stay as it was.
  EXPECT_EQ(mask, 7U);
  bool fills = false;
  EXPECT_FALSE(catalogue->supportsFillCheck(kNullGuid, fills));
  EXPECT_FALSE(catalogue->reservedQuery(nullptr, nullptr));
  EXPECT_FALSE(catalogue->reservedCheck(nullptr, nullptr, nullptr));
}

TEST_F(TypeCatalogueMulticasterTest, JoinsListsAndTakesTheWidestWidthUpToFifty) {
  addProviders({{10, false}, {70, false}, {20, false}});
  const auto catalogue = multicaster();
  // Starts with one record to show that the lists are added behind what is there: 1 + 3 = 4, with
  // a, b and c at 1 to 3.
  halvo::Vector<TypeCatalogueRecord> records(1);
  catalogue->getTypes(kNullGuid, 1, records);
  ASSERT_EQ(records.size(), 4U);
  EXPECT_EQ(records[1].code, 'a');
  EXPECT_EQ(records[3].code, 'c');
  // The widest of 10, 70 and 20 is 70, which is cut to 50.
  EXPECT_EQ(catalogue->getDefaultWidth(TypeDomainPattern()), 50U);
  // The same multicaster asks again at each call: with b at 0, the widest is 20.
  scripts[1].width = 0;
  EXPECT_EQ(catalogue->getDefaultWidth(TypeDomainPattern()), 20U);
}

TEST_F(TypeCatalogueMulticasterTest, TheFirstProviderThatAnswersEndsTheQuestion) {
  addProviders({{0, false}, {0, true}, {0, true}});
  const auto catalogue = multicaster();
  TypeCatalogueRecord record;
  // Drops whatever was logged before, so that the log holds only the questions below.
  log.clear();
  EXPECT_TRUE(catalogue->getTypeInfo(kNullGuid, 0, record));
  EXPECT_EQ(record.code, 'b');
  // Provider a is asked and declines, b answers, and c is not reached although it would answer
  // too.
  EXPECT_EQ(log, "ab");
  uint32_t mask = 0;
  EXPECT_TRUE(catalogue->getTypeMask(kNullGuid, mask));
  bool fills = false;
  EXPECT_TRUE(catalogue->supportsFillCheck(kNullGuid, fills) && fills);
  EXPECT_TRUE(catalogue->reservedQuery(nullptr, nullptr));
  EXPECT_TRUE(catalogue->reservedCheck(nullptr, nullptr, nullptr));
  // Five questions since the log was cleared, each ending at b.
  EXPECT_EQ(log, "ababababab");

  log.clear();
  EXPECT_FALSE(catalogue->getValueFieldInfo(kNullGuid, 1));
  // For object questions a null means no answer; the true flags of b and c do not count, so all
  // three are asked.
  EXPECT_EQ(log, "abc");
  scripts[1].object = make<FakeFieldInfo>();
  log.clear();
  EXPECT_EQ(catalogue->getValueFieldInfo(kNullGuid, 1).get(), query<IValueFieldInfo>(scripts[1].object).get());
  EXPECT_EQ(catalogue->reservedObject(nullptr).get(), scripts[1].object.get());
  EXPECT_EQ(log, "abab");

  log.clear();
  query<ITypeCatalogueSetup>(catalogue)->setObject(nullptr, kNullGuid);
  // This call has no answer to stop at, so it goes to every provider.
  EXPECT_EQ(log, "abc");
}

TEST_F(TypeCatalogueMulticasterTest, KeepsTheProvidersOfItsMaking) {
  addProviders({{5, false}});
  const auto catalogue = multicaster();
  addProviders({{30, false}});
  EXPECT_EQ(catalogue->getDefaultWidth(TypeDomainPattern()), 5U);
  // A new multicaster finds both providers and gives the wider of 5 and 30, while the earlier one
  // still knows only the first.
  EXPECT_EQ(multicaster()->getDefaultWidth(TypeDomainPattern()), 30U);
}

}  // namespace
}  // namespace vorn::test
