/*
 * Writes exceptions to a list stream and reads them back as nested records. A head of class id,
 * description and cause comes first, then a tail that depends on the class. A cause is a record of
 * its own, holding its class id and whatever its object writes, so a chain of causes recurses.
 * Reading has to follow the order of writing exactly.
 */
#include <stdexcept>

#include <vorn/errors/exception_record.h>
#include <vorn/errors/exceptions.h>
#include <vorn/text/widen.h>

namespace vorn {
namespace {

/// Bounds the recursion through the records of causes, which passes through objects of any module.
class NestedRecord {
 public:
  NestedRecord() {
    // Checked before counting, because a constructor that throws gets no destructor call and the
    // count would stay too high. The 129th nested cause on a thread fails here.
    if (depth_ == kMaxDepth) throw ListStreamException();
    ++depth_;
  }
  NestedRecord(const NestedRecord&) = delete;
  NestedRecord& operator=(const NestedRecord&) = delete;
  ~NestedRecord() { --depth_; }

 private:
  static constexpr int kMaxDepth = 128;
  static inline thread_local int depth_ = 0;
};

void put_cause(IOutPersistenceStorage* storage, IExceptionObject* cause) {
  ListOutStream& out = *storage->listStream();
  const auto persistent = query<IPersistentObject>(cause);
  out.putRecord([&] {
    // A cause that can't be persisted still gets a record, with the null GUID alone, so the fields
    // after it keep their positions.
    out.put(persistent ? persistent->clsid() : kNullGuid);
    if (persistent) persistent->write(storage);
  });
}

InterfacePtr<IExceptionObject> get_cause(IInPersistenceStorage* storage) {
  ListInStream& in = *storage->listStream();
  return in.getRecord([&] {
    const auto persistent = create_persistent_object(in.next<GUID>());
    // The stream may name any class; only exception objects get to read from it.
    auto cause = query<IExceptionObject>(persistent);
    if (cause) {
      const NestedRecord nested;
      persistent->read(storage);
    }
    return cause;
  });
}

Exception::Categories parse_categories(std::u16string_view text) {
  if (text.find_first_not_of(u"01") != std::u16string_view::npos) {
    throw std::invalid_argument("invalid bitset character");
  }
  uint32_t bits = 0;
  // The highest category comes first, as in bitset's to_string: "101" goes 1, 2, 5 and sets
  // categories 0 and 2. Characters past kCategoryCount are checked above but otherwise ignored.
  for (const char16_t digit : text.substr(0, Exception::kCategoryCount)) bits = bits << 1 | (digit == u'1' ? 1U : 0U);
  return bits;
}

}  // namespace

void Exception::putHead(IOutPersistenceStorage* storage) const {
  ListOutStream& out = *storage->listStream();
  out.put(clsid_);
  out.put(descr_);
  put_cause(storage, inner_.get());
}

void Exception::getHead(IInPersistenceStorage* storage) {
  ListInStream& in = *storage->listStream();
  in.get(clsid_);
  descr_ = in.next<WString>();
  // Reset first, so that a record ending after the description leaves no cause from earlier
  // contents.
  inner_.reset();
  if (in.getComma()) inner_ = get_cause(storage);
}

void Exception::serialize(IOutPersistenceStorage* storage) const {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    putHead(storage);
    // Goes through the accessor, which prints captured frames as text; the frames themselves
    // aren't written.
    out.put(creationStackTrace());
    out.put(widen(categories_.to_string()));
    out.put(uiHelper_);
  });
}

void Exception::deserialize(IInPersistenceStorage* storage) {
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    getHead(storage);
    // The tail is optional; without it these three fields keep their values.
    if (in.getComma()) {
      creationStackTrace_ = in.next<WString>();
      categories_ = parse_categories(in.next<WString>());
      in.get(uiHelper_);
    }
  });
}

}  // namespace vorn
