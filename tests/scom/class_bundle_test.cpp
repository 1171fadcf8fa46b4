#include <latch>
#include <thread>

#include <gmock/gmock.h>

#include "fakes.h"
#include "support/printers.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class ClassBundle : public testing::Test {
 protected:
  InterfacePtr<ITagged> create(uint32_t number) { return create_instance<ITagged>(bundle.get(), id(number)); }

  InterfacePtr<SCOM_ClassRegistrar> bundle = new_bundle();
};

TEST_F(ClassBundle, TheKindDecidesHowManyObjectsThereAre) {
  add_class(*bundle, 1, 1, ClassKind::PerRequest);
  add_class(*bundle, 2, 2, ClassKind::PerBundle);
  add_class(*bundle, 3, 3, ClassKind::Service);
  add_class(*bundle, 4, 4, ClassKind{7});
  EXPECT_EQ(Part::alive, 0);

  EXPECT_NE(create(1), create(1));
  EXPECT_EQ(create(2), create(2));
  EXPECT_FALSE(bundle->hasClass(id(3)));
  EXPECT_FALSE(create(4));
  EXPECT_EQ(Part::alive, 1);
  bundle.reset();
  EXPECT_EQ(Part::alive, 0);
}

TEST_F(ClassBundle, OnlyALackOfMemoryThrows) {
  for (const ClassKind kind : {ClassKind::PerRequest, ClassKind::PerBundle}) {
    bundle = new_bundle();
    add_class(*bundle, 1, 1, kind);
    bundle->registerClass(id(2), failing_factory(E_FAIL).get(), kind, "fake");
    bundle->registerClass(id(3), nullptr, kind, "fake");
    bundle->registerClass(id(4), failing_factory(E_OUTOFMEMORY).get(), kind, "fake");

    for (const uint32_t number : {1, 2, 3, 9}) {
      void* out = &out;
      EXPECT_FALSE(bundle->createInstance(id(number), IClassFactory::kIid, &out)) << number;
      EXPECT_EQ(out, nullptr) << number;
    }
    EXPECT_THROW(create(4), std::bad_alloc);
  }
}

TEST_F(ClassBundle, TheFirstRegistrationStays) {
  add_class(*bundle, 1, 10, ClassKind::PerRequest, "first");
  add_class(*bundle, 1, 11, ClassKind::PerRequest, "second");
  add_class(*bundle, 2, 20);
  bundle->registerName(id(9), u"Array");
  bundle->registerName(id(1), u"Array");
  bundle->registerName(id(1), u"Массив");
  bundle->registerName(id(2), u"ARRAY");
  for (const uint32_t category : {8, 7, 8}) bundle->registerCategory(id(1), id(category));

  EXPECT_EQ(bundle->classModule(id(1)), "first");
  EXPECT_EQ(tag_named(*bundle, u"aRRAY"), 10);
  EXPECT_EQ(tag_named(*bundle, u"мАССИВ"), 10);
  EXPECT_THAT(bundle->namesOfClass(id(1)), ElementsAre(u"Array", u"Массив"));
  EXPECT_THAT(bundle->namesOfClass(id(2)), IsEmpty());
  EXPECT_THAT(bundle->categoriesOfClass(id(1)), ElementsAre(id(7), id(8)));
  EXPECT_THAT(bundle->classesOfCategory(id(8)), ElementsAre(id(1)));
  EXPECT_TRUE(bundle->implementsCategory(id(1), id(8)));
  EXPECT_FALSE(bundle->implementsCategory(id(8), id(1)));

  bundle->revokeName(u"array");
  EXPECT_EQ(tag_named(*bundle, u"Array"), 0);
  EXPECT_THAT(bundle->namesOfClass(id(1)), ElementsAre(u"Массив"));
}

TEST_F(ClassBundle, RevokingAClassTakesItsNamesCategoriesAndSingleObject) {
  for (const uint32_t number : {1, 2}) {
    add_class<Uncounted>(*bundle, number, 5, ClassKind::PerBundle);
    bundle->registerCategory(id(number), id(7));
    create(number);
  }
  bundle->registerName(id(1), u"One");

  EXPECT_TRUE(bundle->revokeClass(id(1)));
  EXPECT_FALSE(bundle->revokeClass(id(1)));
  EXPECT_EQ(Uncounted::alive, 1);
  EXPECT_EQ(tag_named(*bundle, u"One"), 0);
  EXPECT_THAT(bundle->classesOfCategory(id(7)), ElementsAre(id(2)));
  bundle.reset();
  EXPECT_EQ(Uncounted::alive, 0);
}

TEST_F(ClassBundle, OnlyPerRequestClassesAreAggregated) {
  add_class<Part>(*bundle, 1, 1);
  add_class<Plain>(*bundle, 2, 2);
  add_class<Part>(*bundle, 3, 3, ClassKind::PerBundle);
  const InterfacePtr<ITagged> outer = make<Plain>();

  IUnknown* inner = nullptr;
  ASSERT_TRUE(bundle->createAggregated(id(1), outer.get(), &inner));
  EXPECT_TRUE(is_same_object(query<ITagged>(inner).get(), outer.get()));
  EXPECT_FALSE(bundle->createAggregated(id(2), outer.get(), &inner));
  EXPECT_EQ(Part::alive, 0) << "the earlier inner object is released";
  EXPECT_FALSE(bundle->createAggregated(id(3), outer.get(), &inner));
}

TEST_F(ClassBundle, TheStrategyChoosesBetweenABundleAndItsParent) {
  const auto fill = [](SCOM_ClassRegistrar& classes, std::vector<uint32_t> numbers, int tag, const char* module) {
    for (const uint32_t number : numbers) {
      add_class(classes, number, tag, ClassKind::PerRequest, module);
      classes.registerCategory(id(number), id(100));
    }
    classes.registerName(id(2), u"Both");
    classes.registerCategory(id(2), id(tag));
  };
  fill(*bundle, {2, 3}, 10, "parent");

  const struct {
    ClassBundleSearchStrategy strategy;
    int tag;
    const char* module;
    halvo::Vector<GUID> listed;
  } cases[] = {
      {ClassBundleSearchStrategy::ParentFirst, 10, "parent", {id(2), id(3), id(1), id(2)}},
      {ClassBundleSearchStrategy::OwnFirst, 20, "child", {id(1), id(2), id(3)}},
  };
  for (const auto& expected : cases) {
    const auto child = create_SCOM_class_bundle(bundle.get(), expected.strategy);
    fill(*child, {1, 2}, 20, "child");
    child->registerName(id(2), u"Own");

    EXPECT_EQ(tag_of(*child, 1), 20);
    EXPECT_EQ(tag_of(*child, 2), expected.tag);
    EXPECT_EQ(tag_of(*child, 3), 10);
    EXPECT_EQ(tag_named(*child, u"both"), expected.tag);
    EXPECT_EQ(child->classModule(id(2)), expected.module);
    EXPECT_THAT(child->categoriesOfClass(id(2)), ElementsAre(id(expected.tag), id(100)));
    EXPECT_THAT(child->namesOfClass(id(2)), ElementsAre(u"Both"));
    EXPECT_EQ(child->classesOfCategory(id(100)), expected.listed);

    const auto control = query<SCOM_ClassBundleControl>(child);
    EXPECT_EQ(query<SCOM_ClassBundle>(bundle), control->parent());
    control->setParent(nullptr);
    EXPECT_FALSE(child->hasClass(id(3)));
  }
}

TEST_F(ClassBundle, AFailedOwnCreationDoesNotFallBackToTheParent) {
  add_class(*bundle, 1, 1);
  const auto child = create_SCOM_class_bundle(bundle.get(), ClassBundleSearchStrategy::OwnFirst);
  child->registerClass(id(1), failing_factory(E_FAIL).get(), ClassKind::PerRequest, "fake");
  EXPECT_EQ(tag_of(*child, 1), 0);
}

template <class T>
void race_for_single_object() {
  constexpr int kThreads = 4;
  std::latch allCreating(kThreads);
  const auto factory = make<FakeFactory>([&](IUnknown* outer, const IID& iid, void** out) {
    allCreating.arrive_and_wait();
    return create_class_object<T>(outer, iid, out);
  });
  const auto bundle = new_bundle();
  bundle->registerClass(id(1), factory.get(), ClassKind::PerBundle, "fake");

  std::vector<InterfacePtr<ITagged>> objects(kThreads);
  {
    std::vector<std::jthread> threads;
    for (auto& object : objects) threads.emplace_back([&] { object = create_instance<ITagged>(bundle.get(), id(1)); });
  }
  ASSERT_TRUE(objects[0]);
  EXPECT_THAT(objects, testing::Each(objects[0]));
  EXPECT_EQ(T::alive, 1);
}

TEST_F(ClassBundle, OfThreadsThatRaceForASingleObjectOneWins) {
  race_for_single_object<Plain>();
  race_for_single_object<Uncounted>();
}

}  // namespace
}  // namespace vorn::test
