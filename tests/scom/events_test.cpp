#include <thread>

#include <vorn/scom/events.h>

#include "fakes.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

class Recipient final : public Implements<Recipient, IEventRecipient>, public EventRecipientImplBase {
 public:
  explicit Recipient(std::function<void()> action) : EventRecipientImplBase(this), action_(std::move(action)) {}

  void onEvent(const GUID& event, IUnknown* sender, IUnknown* argument) override {
    last = {event, sender, argument};
    action_();
  }

  std::tuple<GUID, IUnknown*, IUnknown*> last{};

 private:
  std::function<void()> action_;
};

class Events : public ProcessTest {
 protected:
  /// A subscriber of event 1 that notes its name, and then runs `action`.
  InterfacePtr<Recipient> listen(
      char name, std::function<void()> action = [] {}) {
    auto recipient = make<Recipient>([=, this] {
      heard += name;
      action();
    });
    recipient->subscribe(id(1));
    return recipient;
  }

  std::string fire(uint32_t event = 1) {
    heard.clear();
    current_event_service()->fire(id(event), nullptr, nullptr);
    return heard;
  }

  std::string heard;
};

TEST_F(Events, EachSubscriberIsCalledOnceTheLatestFirst) {
  auto a = listen('A');
  auto b = listen('B');
  auto c = listen('C');
  a->subscribe(id(1));
  b->subscribe(id(2));
  EXPECT_EQ(fire(1), "CBA");
  EXPECT_EQ(fire(2), "B");
  EXPECT_EQ(fire(3), "");

  current_event_service()->fire(id(2), a->asUnknown(), &process());
  EXPECT_TRUE(b->last == std::tuple(id(2), a->asUnknown(), &process()));

  c->unsubscribe(id(1));
  b.reset();
  EXPECT_EQ(fire(1), "A");
  EXPECT_EQ(fire(2), "");
}

TEST_F(Events, ChangesDuringAFireTakeEffectFromTheNextOne) {
  auto a = listen('A');
  InterfacePtr<Recipient> b, c;
  b = listen('B', [&] {
    b->unsubscribe(id(1));
    a.reset();
    c = listen('C');
  });
  EXPECT_EQ(fire(), "BA");
  EXPECT_EQ(fire(), "C");
}

TEST_F(Events, AThrowingRecipientSkipsTheOthersAndKeepsNoReference) {
  auto a = listen('A');
  auto b = listen('B', [] { throw std::runtime_error("refused"); });
  EXPECT_THROW(fire(), std::runtime_error);
  EXPECT_EQ(heard, "B");
  a.reset();
  b.reset();
  EXPECT_EQ(fire(), "");
}

TEST_F(Events, ARecipientUndoesOnlyWhatItSubscribedItself) {
  const auto a = make<Recipient>([this] { heard += 'A'; });
  {
    const ThreadAttach outside(nullptr, nullptr);
    a->subscribe(id(1));
  }
  EXPECT_EQ(fire(), "");

  current_event_service()->subscribe(id(1), a.get(), nullptr, 0);
  a->unsubscribe(id(1));
  EXPECT_EQ(fire(), "A");
  current_event_service()->unsubscribe(id(1), a.get());
}

TEST_F(Events, TheModulesOwnSubscribersOutliveARevokedService) {
  ASSERT_TRUE(process().revokeService(kEventServiceClsid));
  EXPECT_FALSE(current_event_service());
  current_process_data()->shutdown();
}

TEST_F(Events, ThreadsSubscribeAndFireAtOnce) {
  struct Counter final : Implements<Counter, IEventRecipient> {
    void onEvent(const GUID&, IUnknown*, IUnknown*) override { ++calls; }
    std::atomic<int> calls = 0;
  };
  IEventService& events = *current_event_service();
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int round = 0; round < 300; ++round) {
        const auto counter = make<Counter>();
        events.subscribe(id(1), counter.get(), "a/b\\c.cpp", 1);
        events.fire(id(1), nullptr, nullptr);
        events.unsubscribe(id(1), counter.get());
        EXPECT_GT(counter->calls, 0);
      }
    });
  }
}

}  // namespace
}  // namespace vorn::test
