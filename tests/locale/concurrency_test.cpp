/*
 * Uses the locale services from several threads at once and during a thread's exit, checking each
 * result in the thread that made it.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/calendar/date.h>
#include <vorn/locale/collator.h>
#include <vorn/locale/converter.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/numeric.h>

#include "support/printers.h"

namespace vorn {
namespace {

// The count varies both the digits and the spelling of the encoding name, so different counts ask
// for different settings.
void use_everything(const NumericFormat& shared, uint32_t zeros) {
  EXPECT_EQ(shared.format(1, 1, 1, zeros, zeros), WString(u"1,").append(zeros, u'0'));
  NumericFormat own = shared;
  own.setDecimalSeparator(u'=');
  EXPECT_EQ(own.format(0.5), u"0=5");
  EXPECT_EQ(own.getNegativePrefix(), u"-");
  EXPECT_EQ(DateFormat(Locale(u"de_CH")).format(Date(2024, 3, 6), u"d MMMM y"), u"6 März 24");
  EXPECT_EQ(Collator(Locale(u"de_CH")).compare(u"ä", u"b"), -1);
  EXPECT_EQ(Converter(u"koi8" + std::u16string(zeros, u'-') + u"r").narrow(u"я"), "\xD1");
}

TEST(LocaleServices, ServeManyThreadsWithMoreSettingsThanTheyCache) {
  const NumericFormat shared{Locale(u"de_LU")};
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      // Runs through the counts 1 to 40 three times, returning to settings used long before.
      for (uint32_t round = 0; round < 120; ++round) use_everything(shared, 1 + round % 40);
    });
  }
}

TEST(LocaleServices, ServeAThreadWhoseCachesAreAlreadyDestroyed) {
  struct Late {
    ~Late() { use_everything(NumericFormat(Locale(u"de")), 2); }
  };
  std::jthread([] {
    // Constructed before the first use below, so it is destroyed after thread-local objects which
    // that use creates.
    thread_local const Late late;
    use_everything(NumericFormat(Locale(u"de")), 2);
  });
}

}  // namespace
}  // namespace vorn
