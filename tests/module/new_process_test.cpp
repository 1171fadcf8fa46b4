#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/scom/class_map.h>

#include "support/test_process.h"

namespace vorn::test {
namespace {

constexpr GUID kHostBorderClassId = "7d1c4e2a-9b3f-4a61-8c05-2e6f9a1b3d47"_guid;

class HostBorderClass final : public Implements<HostBorderClass, IBordersLinesClass> {
 public:
  void getInfo(BordersLinesClassInfo& info) override { info.classID = kHostBorderClassId; }
  int32_t getTypeCount() override { return 0; }
  int32_t getTypeAt(int32_t) override { return 1; }
  void getTypeInfo(int32_t, BordersLinesTypeInfo&) override {}
  bool isGapAllowed() override { return false; }
};

struct IHostBorders : IUnknown {
  static constexpr GUID kIid = "3e8a51c7-0d24-4f96-b7a3-61c9e2d05f18"_guid;
};

/// A service of the test program's own module, which a new process starts with the host's classes.
class HostBorderService final : public ImplementsAggregatable<HostBorderService, IHostBorders> {
 public:
  HostBorderService() {
    if (IBorderClassRegistry* borders = get_border_class_registry()) {
      borders->registerClass(make<HostBorderClass>().get());
    }
  }
};

const ServiceEntry<HostBorderService, IHostBorders> kHostBorderServiceClass{
    "a4b60f3d-5e71-4c28-9d13-f07e6b2c8a95"_guid};

GUID class_at(IBorderClassRegistry& borders, int32_t index) {
  BordersLinesClassInfo info;
  borders.getClassAt(index)->getInfo(info);
  return info.classID;
}

TEST(NewProcessTest, TheStandardBorderClassesComeAfterThoseOfTheHostsModule) {
  const TestProcess process;
  IBorderClassRegistry* borders = get_border_class_registry();
  ASSERT_NE(borders, nullptr);
  ASSERT_EQ(borders->getClassCount(), 3u);
  EXPECT_EQ(class_at(*borders, 0), kHostBorderClassId);
  EXPECT_EQ(class_at(*borders, 1), kControlBorderClassId);
  EXPECT_EQ(class_at(*borders, 2), kRoundedControlBorderClassId);
}

}  // namespace
}  // namespace vorn::test
