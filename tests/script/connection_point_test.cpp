#include <stdexcept>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/value_changes.h>

#include "support/allocation_watch.h"
#include "support/change_sink.h"

namespace vorn::test {
namespace {

struct Source final : Implements<Source, ConnectionPoints<IValueFieldChangeSink, IValueChangeSink>> {
  ConnectionPoint& point() { return connectionPoint<IValueChangeSink>(); }
  void change() { fire_change_notifications(point()); }
  using Implements::refcount;
};

class ConnectionPointTest : public testing::Test {
 protected:
  uint32_t connect(IUnknown* listener) { return advise(source.get(), IValueChangeSink::kIid, listener); }

  const InterfacePtr<ChangeSink> sink = make<ChangeSink>();
  const InterfacePtr<Source> source = make<Source>();
  ConnectionPoint& point = source->point();
};

TEST_F(ConnectionPointTest, CookiesAreTheFreePlacesFromOne) {
  for (uint32_t cookie = 1; cookie <= 5; ++cookie) EXPECT_EQ(connect(sink.get()), cookie);
  EXPECT_EQ(point.Unadvise(2), S_OK);
  for (const uint32_t unused : {0, 2, 6}) EXPECT_EQ(point.Unadvise(unused), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(sink->refcount(), 5);
  source->change();
  EXPECT_EQ(sink->calls, 4);
  EXPECT_EQ(connect(sink.get()), 2U);
}

TEST_F(ConnectionPointTest, RefusedSinkGetsNoCookieAndIsNotKept) {
  uint32_t cookie = 9;
  EXPECT_EQ(point.Advise(nullptr, &cookie), E_POINTER);
  EXPECT_EQ(cookie, 0U);
  EXPECT_EQ(point.Advise(source.get(), &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(advise(sink.get(), IValueChangeSink::kIid, sink.get()), 0U);

  const AllocationWatch noMemory(0);
  EXPECT_EQ(point.Advise(sink.get(), &cookie), CONNECT_E_ADVISELIMIT);
  EXPECT_EQ(sink->refcount(), 1);
}

TEST_F(ConnectionPointTest, ContainerListsItsPointsWhichKeepItAlive) {
  InterfacePtr<IConnectionPoint> found;
  EXPECT_EQ(source->FindConnectionPoint(IUnknown::kIid, found.put()), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(source->FindConnectionPoint(IValueChangeSink::kIid, found.put()), S_OK);
  EXPECT_EQ(source->refcount(), 2);
  EXPECT_EQ(query<IConnectionPointContainer>(found), nullptr);

  InterfacePtr<IEnumConnectionPoints> points;
  ASSERT_EQ(source->EnumConnectionPoints(points.put()), S_OK);
  for (const IID& expected : {IValueFieldChangeSink::kIid, IValueChangeSink::kIid}) {
    ASSERT_EQ(points->Next(1, found.put(), nullptr), S_OK);
    IID iid;
    found->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, expected);
  }
  EXPECT_EQ(points->Next(1, found.put(), nullptr), S_FALSE);
}

TEST_F(ConnectionPointTest, ConnectionsAreEnumeratedFromASnapshot) {
  for (int i = 0; i < 4; ++i) connect(sink.get());
  point.Unadvise(3);
  InterfacePtr<IEnumConnections> connections;
  ASSERT_EQ(point.EnumConnections(connections.put()), S_OK);
  unadvise(source.get(), IValueChangeSink::kIid, 4);

  InterfacePtr<IEnumConnections> clone;
  EXPECT_EQ(connections->Skip(1), S_OK);
  connections->Clone(clone.put());
  EXPECT_EQ(connections->Skip(3), S_FALSE);

  CONNECTDATA items[3];
  uint32_t fetched = 0;
  EXPECT_EQ(clone->Next(3, items, nullptr), E_POINTER);
  EXPECT_EQ(clone->Next(3, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2U);
  for (uint32_t i = 0; i < fetched; ++i) {
    EXPECT_EQ(InterfacePtr<IUnknown>::adopt(items[i].pUnk), sink->asUnknown());
    EXPECT_EQ(items[i].dwCookie, 2 * (i + 1));
  }
}

TEST_F(ConnectionPointTest, SinkMayChangeTheSourceAndTheSinksWhileItIsTold) {
  auto leaving = make<ChangeSink>();
  const uint32_t cookie = connect(leaving.get());
  leaving->reaction = [&] {
    for (int i = 0; i < 20; ++i) connect(sink.get());
    point.Unadvise(cookie);
    source->change();
  };
  leaving.reset();
  source->change();
  EXPECT_EQ(sink->calls, 20);
}

TEST_F(ConnectionPointTest, NotificationReachesTheSinksThatAnswerItsInterface) {
  struct FieldSink final : Implements<FieldSink, IValueChangeSink, IValueFieldChangeSink> {
    void changed() override {}
    void fieldChanged(const ValueFieldRecord* changedField) override { field = changedField; }
    const ValueFieldRecord* field = nullptr;
  };
  const auto fieldSink = make<FieldSink>();
  connect(sink.get());
  connect(fieldSink->asUnknown());
  fire_field_change_notifications(point, &kWholeValueField);
  EXPECT_EQ(fieldSink->field, &kWholeValueField);
  EXPECT_EQ(sink->calls, 0);
}

TEST_F(ConnectionPointTest, FailingSinkStopsOneNotificationOnly) {
  const auto failing = make<ChangeSink>();
  failing->reaction = [] { throw std::runtime_error("sink"); };
  connect(failing.get());
  connect(sink.get());
  EXPECT_THROW(source->change(), std::runtime_error);
  EXPECT_EQ(sink->calls, 0);
  failing->reaction = nullptr;
  source->change();
  EXPECT_EQ(sink->calls, 1);
}

}  // namespace
}  // namespace vorn::test
