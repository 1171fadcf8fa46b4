#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>

// An object tells others about its changes through connection points, one for each interface that a listener (a sink)
// may implement. It only has to list them among its interfaces:
//
//     class List final : public Implements<List, IList, ConnectionPoints<IListSink>> {
//       void clear() override {
//         connectionPoint<IListSink>().forEachSink<IListSink>([](IListSink& sink) { sink.cleared(); });
//       }
//     };
//
// Nothing here takes a lock: a point belongs to the thread that uses its object.

namespace vorn {

inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

struct IConnectionPoint;

struct CONNECTDATA {
  IUnknown* pUnk;
  uint32_t dwCookie;
};

/// The operations of an enumerator over a snapshot. The items that it hands out are counted.
template <class Self, class Item>
struct VORN_API IEnumOf : IUnknown {
  /// S_FALSE if fewer than `count` were left. `fetched` may be null only when asking for one.
  virtual HRESULT Next(uint32_t count, Item* items, uint32_t* fetched) = 0;
  /// S_FALSE if fewer than `count` were left.
  virtual HRESULT Skip(uint32_t count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(Self** out) = 0;
};

struct VORN_API IEnumConnections : IEnumOf<IEnumConnections, CONNECTDATA> {
  static constexpr GUID kIid = "b196b287-bab4-101a-b69c-00aa00341d07"_guid;
};

struct VORN_API IEnumConnectionPoints : IEnumOf<IEnumConnectionPoints, IConnectionPoint*> {
  static constexpr GUID kIid = "b196b285-bab4-101a-b69c-00aa00341d07"_guid;
};

struct VORN_API IConnectionPointContainer : IUnknown {
  static constexpr GUID kIid = "b196b284-bab4-101a-b69c-00aa00341d07"_guid;

  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;

  /// CONNECT_E_NOCONNECTION if no point serves the sink interface `iid`.
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) = 0;
};

struct VORN_API IConnectionPoint : IUnknown {
  static constexpr GUID kIid = "b196b286-bab4-101a-b69c-00aa00341d07"_guid;

  virtual HRESULT GetConnectionInterface(IID* out) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;

  /// Keeps a reference to `sink` in the first free place, whose number from 1 is the cookie. CONNECT_E_CANNOTCONNECT
  /// if it lacks the point's interface, CONNECT_E_ADVISELIMIT if memory runs out.
  virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;

  /// CONNECT_E_NOCONNECTION if the cookie isn't in use.
  virtual HRESULT Unadvise(uint32_t cookie) = 0;

  virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};

/// A point inside its container, whose reference count it shares.
class VORN_API ConnectionPoint final : public ImplementsMember<ConnectionPoint, IConnectionPoint> {
 public:
  /// Keeps both references.
  ConnectionPoint(IConnectionPointContainer& container, const IID& sinkIid) noexcept
      : container_(container), sinkIid_(sinkIid) {}
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  IUnknown& owner() const noexcept { return container_; }
  const IID& sinkIid() const noexcept { return sinkIid_; }

  /// Calls `action` with each sink, as the point's interface `Sink`. Sinks may come and go meanwhile.
  template <class Sink>
  void forEachSink(auto&& action) {
    for (size_t place = 0; place < sinks_.size(); ++place) {
      if (const InterfacePtr<IUnknown> sink = sinks_[place]) action(static_cast<Sink&>(*sink));
    }
  }

  /// Whether fire_change_notifications() and its like reach the sinks. They turn it off while they run.
  bool notificationsOn() const noexcept { return notificationsOn_; }
  void setNotificationsOn(bool on) noexcept { notificationsOn_ = on; }

  HRESULT GetConnectionInterface(IID* out) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
  HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;
  HRESULT EnumConnections(IEnumConnections** out) override;

 private:
  IConnectionPointContainer& container_;
  const IID& sinkIid_;
  halvo::Vector<InterfacePtr<IUnknown>> sinks_;
  bool notificationsOn_ = true;
};

namespace detail {

VORN_API HRESULT enumerate_connection_points(std::span<ConnectionPoint> points, IEnumConnectionPoints** out);
VORN_API HRESULT find_connection_point(std::span<ConnectionPoint> points, const IID& iid, IConnectionPoint** out);

}  // namespace detail

/// Implements IConnectionPointContainer with one point for each of the interfaces `Sinks`. A copy has no sinks.
template <class... Sinks>
class ConnectionPoints : public IConnectionPointContainer {
 public:
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) final {
    return detail::enumerate_connection_points(points_, out);
  }
  HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) final {
    return detail::find_connection_point(points_, iid, out);
  }

 protected:
  ConnectionPoints() noexcept : points_{{*this, Sinks::kIid}...} {}
  ConnectionPoints(const ConnectionPoints&) noexcept : ConnectionPoints() {}
  ConnectionPoints& operator=(const ConnectionPoints&) = delete;

  template <class Sink>
    requires(std::same_as<Sink, Sinks> || ...)
  ConnectionPoint& connectionPoint() noexcept {
    size_t place = 0;
    static_cast<void>(((std::same_as<Sink, Sinks> || (++place, false)) || ...));
    return points_[place];
  }

 private:
  ConnectionPoint points_[sizeof...(Sinks)];
};

/// Advises `sink` at the point of `source` for the interface `iid`, and gives the cookie; 0 if that can't be done.
VORN_API uint32_t advise(IUnknown* source, const IID& iid, IUnknown* sink);

/// Undoes advise(). Does nothing for the cookie 0.
VORN_API void unadvise(IUnknown* source, const IID& iid, uint32_t cookie);

}  // namespace vorn
