/*
 * Checks the COM object templates: interface lookup, identity, reference counts and destruction.
 * One class body, SquareBase, is combined with several lifetime templates, and the counter it
 * raises in its constructor and lowers in its destructor tells when objects really die. Frame and
 * Tally add aggregation, where an inner object hands its identity and count over to an outer one.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>

namespace vorn {
namespace {

struct IShape : IUnknown {
  static constexpr GUID kIid = "11111111-0000-0000-0000-000000000001"_guid;
  virtual int corners() = 0;
};

// SquareBase lists ISquare but not IShape, so a query for IShape has to be answered through this
// Base alias.
struct ISquare : IShape {
  using Base = IShape;
  static constexpr GUID kIid = "11111111-0000-0000-0000-000000000002"_guid;
};

struct INamed : IUnknown {
  static constexpr GUID kIid = "11111111-0000-0000-0000-000000000003"_guid;
  virtual char initial() = 0;
};

struct IAbsent : IUnknown {
  static constexpr GUID kIid = "11111111-0000-0000-0000-000000000004"_guid;
};

class SquareBase : public ISquare, public INamed {
 public:
  using Interfaces = InterfaceList<ISquare, INamed>;

  explicit SquareBase(int& alive) : alive_(alive) { ++alive_; }
  ~SquareBase() { --alive_; }

  int corners() override { return 4; }
  char initial() override { return 's'; }

 private:
  int& alive_;
};

template <template <class...> class Lifetime>
struct Square final : Lifetime<Square<Lifetime>, SquareBase> {
  explicit Square(int& alive) : Lifetime<Square, SquareBase>(alive) {}
};

TEST(Implements, FindsListedAndInheritedInterfacesUnderOneIdentity) {
  int alive = 0;
  InterfacePtr<INamed> named = make<Square<Implements>>(alive);

  EXPECT_EQ(query<IShape>(named)->corners(), 4);
  EXPECT_EQ(query<INamed>(query<ISquare>(named))->initial(), 's');
  EXPECT_TRUE(is_same_object(named.get(), query<IShape>(named).get()));

  // The pointer starts non-null, so the failing query has to clear it.
  void* found = &alive;
  EXPECT_EQ(named->QueryInterface(IAbsent::kIid, &found), E_NOINTERFACE);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(named->QueryInterface(INamed::kIid, nullptr), E_POINTER);

  // The reference makes the next line a self-assignment. Releasing the old pointer before adding
  // to the new one would destroy the object, as this is its last reference.
  const InterfacePtr<INamed>& same = named;
  named = same;
  EXPECT_EQ(alive, 1);
  named.reset();
  EXPECT_EQ(alive, 0);
}

TEST(Implements, UncountedObjectsOutliveTheirReferences) {
  int alive = 0;
  Square<ImplementsOwned> owned(alive);
  // The temporary pointer releases once more after this explicit Release, which an object that
  // counted would not survive.
  EXPECT_EQ(query<IShape>(&owned)->Release(), 1u);
  EXPECT_FALSE(query<IBundleDisposal>(&owned));

  // The smart pointers are gone at the end of this statement, yet the raw pointer stays valid:
  // only dispose() ends this object.
  IBundleDisposal* disposal = query<IBundleDisposal>(make<Square<ImplementsStatic>>(alive)).get();
  EXPECT_EQ(alive, 2);
  disposal->dispose();
  EXPECT_EQ(alive, 1);
}

struct Frame final : Implements<Frame, IUnknown> {
  explicit Frame(int& alive) : inner(make_aggregated<Square<ImplementsAggregatable>>(this, alive)) {}

  // Answers for interfaces that Frame does not list. The inner QueryInterface has already added
  // the reference that the caller receives; null means that the inner object lacks the interface
  // too.
  void* queryOther(const IID& iid) const {
    void* found = nullptr;
    inner->QueryInterface(iid, &found);
    return found;
  }

  InterfacePtr<IUnknown> inner;
};

TEST(Implements, AnAggregatedObjectSharesTheOuterIdentityAndCount) {
  int alive = 0;
  const int32_t locks = ModuleLock::count();
  InterfacePtr<Frame> frame = make<Frame>(alive);
  InterfacePtr<IShape> shape = query<IShape>(frame);

  EXPECT_TRUE(is_same_object(shape.get(), frame.get()));
  // The pointer kept in the frame is the inner object's own IUnknown, which answers for itself and
  // not for the outer object.
  EXPECT_EQ(query<IUnknown>(frame->inner), frame->inner);
  EXPECT_EQ(ModuleLock::count(), locks + 1);

  // The shape's reference counts on the frame, so both objects live until the shape is released.
  frame.reset();
  EXPECT_EQ(alive, 1);
  shape.reset();
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(ModuleLock::count(), locks);
}

// A class may use the names that the library's own members have.
struct Tally final : ImplementsAggregatable<Tally, SquareBase> {
  explicit Tally(int& alive) : ImplementsAggregatable(alive) {}

  // Library code that looked up these names through the derived class would find the 7 here in
  // place of its own count.
  int count_ = 7;
  const char* outer_ = "outer";
  void queryOwn() {}
  int releaseOwn() const { return count_; }
};

TEST(Implements, AClassWithMembersNamedAsTheLibrarysStillCounts) {
  int alive = 0;
  InterfacePtr<IShape> alone = make<Tally>(alive);
  EXPECT_EQ(alone->AddRef(), 2u);
  EXPECT_EQ(alone->Release(), 1u);

  const auto outer = make<Square<Implements>>(alive);
  InterfacePtr<IUnknown> inner = make_aggregated<Tally>(outer->asUnknown(), alive);
  void* found = nullptr;
  ASSERT_EQ(inner->QueryInterface(INamed::kIid, &found), S_OK);
  static_cast<INamed*>(found)->Release();
  // The three are alone, outer and inner.
  EXPECT_EQ(alive, 3);
  inner.reset();
  alone.reset();
  EXPECT_EQ(alive, 1);
}

TEST(Implements, AnObjectWhoseLastReleaseThrowsIsStillDestroyed) {
  struct Failing final : Implements<Failing, SquareBase> {
    explicit Failing(int& alive) : Implements(alive) {}
    void finalRelease() {
      // Taking and dropping a reference during the final release must not start a second
      // destruction.
      const InterfacePtr<IShape> reentrant = this;
      throw std::runtime_error("could not close");
    }
  };
  int alive = 0;
  InterfacePtr<IShape> shape = make<Failing>(alive);
  EXPECT_THROW(shape.reset(), std::runtime_error);
  EXPECT_FALSE(shape);
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace vorn
