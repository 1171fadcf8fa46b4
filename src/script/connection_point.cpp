#include <algorithm>
#include <new>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/script/connection_point.h>

namespace vorn {
namespace {

struct Connection {
  InterfacePtr<IUnknown> sink;
  uint32_t cookie;
};

// An item of a snapshot as its receiver gets it, with a reference.
CONNECTDATA hand_out(Connection connection) noexcept { return {connection.sink.detach(), connection.cookie}; }
IConnectionPoint* hand_out(InterfacePtr<IConnectionPoint> point) noexcept { return point.detach(); }

/// Stores the interface that `create` makes, reporting failure as a result.
template <class I>
HRESULT store_new(I** out, auto create) {
  if (!out) return E_POINTER;
  *out = nullptr;
  try {
    *out = create().detach();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

template <class I, class Held>
class SnapshotEnumerator final : public Implements<SnapshotEnumerator<I, Held>, I> {
 public:
  using Item = decltype(hand_out(std::declval<Held>()));

  explicit SnapshotEnumerator(halvo::Vector<Held> items, size_t position = 0)
      : items_(std::move(items)), position_(position) {}

  HRESULT Next(uint32_t count, Item* items, uint32_t* fetched) override {
    if (fetched) *fetched = 0;
    if (!items || (!fetched && count != 1)) return E_POINTER;
    const uint32_t taken = available(count);
    for (uint32_t i = 0; i < taken; ++i) items[i] = hand_out(items_[position_ + i]);
    if (fetched) *fetched = taken;
    return Skip(count);
  }

  HRESULT Skip(uint32_t count) override {
    const uint32_t skipped = available(count);
    position_ += skipped;
    return skipped == count ? S_OK : S_FALSE;
  }

  HRESULT Reset() override {
    position_ = 0;
    return S_OK;
  }

  HRESULT Clone(I** out) override {
    return store_new(out, [this] { return make<SnapshotEnumerator>(items_, position_); });
  }

 private:
  uint32_t available(uint32_t wanted) const {
    return static_cast<uint32_t>(std::min<size_t>(wanted, items_.size() - position_));
  }

  halvo::Vector<Held> items_;
  size_t position_;
};

uint32_t cookie_of(size_t place) { return static_cast<uint32_t>(place + 1); }

InterfacePtr<IConnectionPoint> point_of(IUnknown* source, const IID& iid) {
  InterfacePtr<IConnectionPoint> point;
  if (const auto container = query<IConnectionPointContainer>(source)) container->FindConnectionPoint(iid, point.put());
  return point;
}

}  // namespace

HRESULT ConnectionPoint::GetConnectionInterface(IID* out) {
  if (!out) return E_POINTER;
  *out = sinkIid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  return store_new(out, [this] { return InterfacePtr(&container_); });
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
  if (cookie) *cookie = 0;
  if (!sink || !cookie) return E_POINTER;

  InterfacePtr<IUnknown> connected;
  if (const HRESULT result = sink->QueryInterface(sinkIid_, connected.putVoid()); failed(result)) {
    return result == E_NOINTERFACE ? CONNECT_E_CANNOTCONNECT : result;
  }

  const size_t place = std::find(sinks_.begin(), sinks_.end(), nullptr) - sinks_.begin();
  try {
    if (place == sinks_.size()) sinks_.emplace_back();
  } catch (const std::bad_alloc&) {
    return CONNECT_E_ADVISELIMIT;
  }
  sinks_[place] = std::move(connected);
  *cookie = cookie_of(place);
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
  if (cookie == 0 || cookie > sinks_.size() || !sinks_[cookie - 1]) return CONNECT_E_NOCONNECTION;
  sinks_[cookie - 1].reset();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
  return store_new(out, [this] {
    halvo::Vector<Connection> connections;
    for (size_t place = 0; place < sinks_.size(); ++place) {
      if (sinks_[place]) connections.push_back({sinks_[place], cookie_of(place)});
    }
    return make<SnapshotEnumerator<IEnumConnections, Connection>>(std::move(connections));
  });
}

HRESULT detail::enumerate_connection_points(std::span<ConnectionPoint> points, IEnumConnectionPoints** out) {
  return store_new(out, [points] {
    halvo::Vector<InterfacePtr<IConnectionPoint>> held;
    for (ConnectionPoint& point : points) held.emplace_back(&point);
    return make<SnapshotEnumerator<IEnumConnectionPoints, InterfacePtr<IConnectionPoint>>>(std::move(held));
  });
}

HRESULT detail::find_connection_point(std::span<ConnectionPoint> points, const IID& iid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  const auto found = std::ranges::find(points, iid, &ConnectionPoint::sinkIid);
  *out = InterfacePtr<IConnectionPoint>(found == points.end() ? nullptr : &*found).detach();
  return *out ? S_OK : CONNECT_E_NOCONNECTION;
}

uint32_t advise(IUnknown* source, const IID& iid, IUnknown* sink) {
  const InterfacePtr<IConnectionPoint> point = point_of(source, iid);
  uint32_t cookie = 0;
  return point && succeeded(point->Advise(sink, &cookie)) ? cookie : 0;
}

void unadvise(IUnknown* source, const IID& iid, uint32_t cookie) {
  if (cookie == 0) return;
  if (const InterfacePtr<IConnectionPoint> point = point_of(source, iid)) point->Unadvise(cookie);
}

}  // namespace vorn
