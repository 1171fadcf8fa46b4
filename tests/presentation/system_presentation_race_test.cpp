/*
 * Puts one presentation service under load from three writer threads and five reader threads, all
 * attached to the test's process. The writers swap objects that the test keeps alive throughout,
 * so the readers meet changes of the service's state and not the end of the fakes. Wrong colours
 * are only counted in the threads and are judged after all have been joined.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <vorn/presentation/constants.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/threads/current.h>

#include "presentation/style_doubles.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

using SystemPresentationRaceTest = ProcessTest;

// Writers replace the styles, the provider and the version while readers resolve through them; every reader must see
// one of the styles whole. Run under ThreadSanitizer as well.
TEST_F(SystemPresentationRaceTest, ResolversMeetReplacedStylesProvidersAndVersions) {
  ISystemPresentation& service = *get_system_presentation();
  const CompositeID ink(-101);
  std::vector<InterfacePtr<FakeStyle>> styles;
  for (const int32_t id : {1, 2}) {
    auto style = make<FakeStyle>();
    style->colors[ink] = web(id);
    styles.push_back(std::move(style));
  }
  std::vector<InterfacePtr<FakeProvider>> providers{make<FakeProvider>(), make<FakeProvider>()};
  // The second provider has no style of its own, so under it the style set on the service shows
  // through.
  providers[0]->style = styles[1];

  SCOM_Process* const process = current_process();
  std::atomic<bool> stop = false;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  // The work is copied into the thread because the parameter ends when spawn returns. The rest is
  // held by reference and outlives the threads, which are joined below.
  const auto spawn = [&](auto work) {
    threads.emplace_back([&, work] {
      const ThreadAttach attach(nullptr, process);
      for (int round = 0; round < 2000 && !stop; ++round) work(round);
    });
  };
  spawn([&](int round) { service.setStyle(styles[static_cast<size_t>(round % 2)].get()); });
  spawn([&](int round) {
    // Rounds 0 to 5 set none, second, first, none, first, second.
    service.setProvider(round % 3 == 0 ? nullptr : providers[static_cast<size_t>(round % 2)].get());
  });
  spawn([&](int round) { service.setCompatibilityVersion(round % 2 ? 80320 : 80324, true); });
  for (int reader = 0; reader < 5; ++reader) {
    spawn([&](int) {
      const COLORREF rgb = service.getColorRGB(Color(ink), nullptr, nullptr);
      // Besides the colours of the two styles, a third value is accepted for reads when neither is
      // current, as before the first setStyle.
      if (rgb != 0xFFF8F0 && rgb != 0xD7EBFA && rgb != 0xFF00FF) wrong.fetch_add(1);
      Color color(ink);
      service.resolveColor(color, nullptr, nullptr);
      static_cast<void>(service.getStandardStyleVariant());
      static_cast<void>(service.getTextSetting());
      static_cast<void>(service.getStyle(false));
      static_cast<void>(service.getFontSubstitute(u"Helv"));
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  service.setProvider(nullptr);
  service.setStyle(nullptr);
}

}  // namespace
}  // namespace vorn::test
