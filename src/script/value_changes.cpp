#include <vorn/base/scope_exit.h>
#include <vorn/script/value_changes.h>

namespace vorn {
namespace {

template <class Sink>
void fire(ConnectionPoint& point, auto tell) {
  if (!point.notificationsOn()) return;
  point.setNotificationsOn(false);
  const ScopeExit turnOn([&] { point.setNotificationsOn(true); });
  point.forEachSink<IUnknown>([&](IUnknown& listener) {
    if (const auto sink = query<Sink>(&listener)) tell(*sink);
  });
}

}  // namespace

void fire_change_notifications(ConnectionPoint& point) {
  fire<IValueChangeSink>(point, [](IValueChangeSink& sink) { sink.changed(); });
}

void fire_field_change_notifications(ConnectionPoint& point, const ValueFieldRecord* field) {
  fire<IValueFieldChangeSink>(point, [field](IValueFieldChangeSink& sink) { sink.fieldChanged(field); });
}

}  // namespace vorn
