/*
 * Checks the two process-wide registries of border and line classes and the built-in border
 * classes they serve. Lookups ask the registered classes for their descriptors in order of
 * registration and return the first match, or null. The registries are separate, and each is
 * guarded by a mutex that callers may also hold themselves. The tests rely on the starting
 * contents, so registrations must not carry over from one test to the next.
 */
#include <chrono>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

#include <vorn/presentation/border.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/resources/texts.h>

#include "support/process_test.h"

namespace vorn {
namespace {

constexpr GUID kDottedLineClassId = "0d0e1f20-3142-4536-8798-a9bacbdcedfe"_guid;

// Uses one id both as class id and as value type, so a single registration can answer both kinds
// of lookup.
class DottedLineClass final : public Implements<DottedLineClass, IBordersLinesClass> {
 public:
  void getInfo(BordersLinesClassInfo& info) override {
    info.classID = kDottedLineClassId;
    info.valueTypeID = kDottedLineClassId;
  }
  int32_t getTypeCount() override { return 0; }
  int32_t getTypeAt(int32_t) override { return 1; }
  void getTypeInfo(int32_t, BordersLinesTypeInfo&) override {}
  bool isGapAllowed() override { return true; }
};

// Throws from getInfo, the call a lookup makes while searching. Registering such a class raises
// nothing.
class FailingClass final : public Implements<FailingClass, IBordersLinesClass> {
 public:
  void getInfo(BordersLinesClassInfo&) override { throw std::runtime_error("no descriptor"); }
  int32_t getTypeCount() override { return 0; }
  int32_t getTypeAt(int32_t) override { return 1; }
  void getTypeInfo(int32_t, BordersLinesTypeInfo&) override {}
  bool isGapAllowed() override { return false; }
};

using BordersLinesRegistryTest = test::ProcessTest;

TEST_F(BordersLinesRegistryTest, ProcessStartsWithTheTwoBorderClassesAndNoLineClass) {
  IBorderClassRegistry* borders = get_border_class_registry();
  ASSERT_NE(borders, nullptr);
  ASSERT_EQ(borders->getClassCount(), 2u);
  BordersLinesClassInfo info;
  borders->getClassAt(0)->getInfo(info);
  EXPECT_EQ(info.classID, kControlBorderClassId);
  borders->getClassAt(1)->getInfo(info);
  EXPECT_EQ(info.classID, kRoundedControlBorderClassId);
  EXPECT_EQ(borders->findClass(kRoundedControlBorderClassId), borders->getClassAt(1));
  // Both built-in classes have the same value type, so the earlier one is found by it and the
  // rounded one can be told apart only by class id.
  EXPECT_EQ(borders->findClassByValueType(kControlBorderTypeValueTypeId), borders->getClassAt(0));
  // An index past the end gives null, not an error.
  EXPECT_EQ(borders->getClassAt(2), nullptr);

  ILineClassRegistry* lines = get_line_class_registry();
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->getClassCount(), 0u);
  EXPECT_EQ(lines->getClassAt(0), nullptr);
  EXPECT_EQ(lines->findClass(kControlBorderClassId), nullptr);
  EXPECT_EQ(lines->findClassByValueType(kControlBorderTypeValueTypeId), nullptr);
}

TEST_F(BordersLinesRegistryTest, KeepsEveryRegistrationAndFindsTheEarliest) {
  ILineClassRegistry* lines = get_line_class_registry();
  const auto dotted = make<DottedLineClass>();
  lines->registerClass(dotted.get());
  // Registering the same object again adds a second entry instead of being ignored.
  lines->registerClass(dotted.get());
  EXPECT_EQ(lines->getClassCount(), 2u);
  EXPECT_EQ(lines->findClass(kDottedLineClassId), dotted);
  EXPECT_EQ(lines->findClassByValueType(kDottedLineClassId), dotted);
  EXPECT_EQ(lines->getClassAt(1), dotted);
  // A negative index still yields a class, unlike one past the end.
  EXPECT_EQ(lines->getClassAt(-1), dotted);
  EXPECT_EQ(lines->getClassAt(2), nullptr);
  EXPECT_EQ(get_border_class_registry()->findClass(kDottedLineClassId), nullptr);
}

TEST_F(BordersLinesRegistryTest, TheHolderOfItsMutexCallsOn) {
  IBorderClassRegistry* borders = get_border_class_registry();
  IMutex& mutex = borders->getMutex();
  // The same thread now calls methods that use this mutex, so it has to be recursive, or the calls
  // below would deadlock.
  mutex.lock();
  // No other owner is left after this statement, so the lookup that follows works only if the
  // registry keeps a reference.
  borders->registerClass(make<DottedLineClass>().get());
  EXPECT_NE(borders->findClass(kDottedLineClassId), nullptr);
  // Two built-in classes plus the new one. These checks do not end the test on failure, so the
  // unlock is still reached.
  EXPECT_EQ(borders->getClassCount(), 3u);
  mutex.unlock();
}

TEST_F(BordersLinesRegistryTest, AClassThatThrowsLeavesTheRegistryUnlocked) {
  ILineClassRegistry* lines = get_line_class_registry();
  lines->registerClass(make<FailingClass>().get());
  EXPECT_THROW(lines->findClass(kDottedLineClassId), std::runtime_error);
  EXPECT_THROW(lines->findClassByValueType(kDottedLineClassId), std::runtime_error);

  IMutex& mutex = lines->getMutex();
  // A second thread is needed: this one could take a recursive mutex again even if a failed lookup
  // had kept it.
  auto other = std::async(std::launch::async, [&mutex] {
    mutex.lock();
    mutex.unlock();
  });
  // Waiting with a limit turns a kept lock into a failed check. A plain wait would hang the run.
  const bool taken = other.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(taken);
  if (!taken) {
    // Give back what the failed lookups kept, so that the other thread ends.
    mutex.unlock();
    // Once for each of the two lookups that threw. Without this the future's destructor would
    // block forever, since it waits for the thread started by std::async.
    mutex.unlock();
  }
}

TEST_F(BordersLinesRegistryTest, BorderClassesDifferOnlyInIdAndRounded) {
  IBorderClassRegistry* borders = get_border_class_registry();
  const auto plain = borders->findClass(kControlBorderClassId);
  const auto rounded = borders->findClass(kRoundedControlBorderClassId);
  EXPECT_EQ(plain->getTypeCount(), 8);
  EXPECT_EQ(rounded->getTypeCount(), 9);
  // The rounded list equals the plain one with type 6 put in before 7, so index 7 gives 7 in one
  // and 6 in the other. Indexes outside the list give type 1, as index 8 does for the plain class
  // with its 8 types.
  const struct {
    int32_t index;
    int32_t plain;
    int32_t rounded;
  } positions[] = {{0, 0, 0}, {2, 200, 200}, {6, 5, 5}, {7, 7, 6}, {8, 1, 7}, {-1, 1, 1}, {100, 1, 1}};
  for (const auto& c : positions) {
    EXPECT_EQ(plain->getTypeAt(c.index), c.plain) << c.index;
    EXPECT_EQ(rounded->getTypeAt(c.index), c.rounded) << c.index;
  }

  // Unknown types are described as Single with a width up to 5. That holds for 42 and also for 6
  // when the plain class is asked, since 6 belongs to the rounded one. The raw pointers stay valid
  // because plain and rounded hold references throughout the test.
  const struct {
    int32_t type;
    const IBordersLinesClass* of;
    const char16_t* english;
    const char16_t* russian;
    const char* key;
    int32_t maxWidth;
  } types[] = {
      {0, plain.get(), u"WithoutBorder", u"БезРамки", "IDS_BORDER_NONE", 1},
      {200, plain.get(), u"Double", u"Двойная", "IDS_BORDER_DOUBLE", 5},
      {7, plain.get(), u"Overline", u"ЧертаСверху", "IDS_BORDER_OVERLINE", 5},
      {6, rounded.get(), u"Rounded", u"Скругленная", "IDS_BORDER_ROUNDED", 1},
      {6, plain.get(), u"Single", u"Одинарная", "IDS_BORDER_AUTO", 5},
      {1, rounded.get(), u"Single", u"Одинарная", "IDS_BORDER_AUTO", 5},
      {42, rounded.get(), u"Single", u"Одинарная", "IDS_BORDER_AUTO", 5},
  };
  for (const auto& c : types) {
    BordersLinesTypeInfo info;
    // The table keeps pointers to const, but the interface method is not const.
    const_cast<IBordersLinesClass*>(c.of)->getTypeInfo(c.type, info);
    EXPECT_EQ(info.englishName, c.english) << c.type;
    EXPECT_EQ(info.russianName, c.russian) << c.type;
    EXPECT_EQ(info.presentation, load_own_wstring(c.key)) << c.type;
    EXPECT_EQ(info.description, info.presentation) << c.type;
    EXPECT_EQ(info.maxWidth, c.maxWidth) << c.type;
  }

  BordersLinesClassInfo plainInfo;
  BordersLinesClassInfo roundedInfo;
  plain->getInfo(plainInfo);
  rounded->getInfo(roundedInfo);
  // The shared value type is what makes lookup by value type return the class registered first.
  EXPECT_EQ(plainInfo.valueTypeID, roundedInfo.valueTypeID);
  EXPECT_EQ(plainInfo.englishName, u"ControlBorder");
  EXPECT_EQ(roundedInfo.russianName, u"РамкаЭлементаУправления");
  EXPECT_EQ(plainInfo.name, roundedInfo.name);
  EXPECT_EQ(plainInfo.name, load_own_wstring("IDS_VORNBORDERSLINESCLASS_NAME"));
  EXPECT_EQ(plainInfo.description, load_own_wstring("IDS_VORNBORDERSLINESCLASS_DESC"));
  EXPECT_FALSE(plain->isGapAllowed());
  EXPECT_FALSE(rounded->isGapAllowed());
}

}  // namespace
}  // namespace vorn
