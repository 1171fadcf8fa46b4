#include <vorn/errors/exception.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

#include "errors/stack_capture.h"

namespace vorn {
namespace {

// The frames of a construction that a trace leaves out: a public constructor's own; a protected one's and that of the
// class's constructor that calls it.
constexpr uint64_t kPublicConstructionFrames = 1;
constexpr uint64_t kProtectedConstructionFrames = 2;
// Those of setOnClientFromServer: its own and that of the code that takes the error in.
constexpr uint64_t kReceivingFrames = 2;
constexpr uint64_t kMaxFrames = 100;

// These say what went wrong on the raising side only, unless kKeepLocalCategories stands beside them.
constexpr Exception::Categories kLocalCategories = Exception::categoryOf({Exception::kFileCategory, 3});
constexpr Exception::Category kKeepLocalCategories = 7;

}  // namespace

ExceptionsCount* current_ecxeptions_count() noexcept {
  const Thread* thread = current_thread();
  return thread ? thread->exceptionsCount() : nullptr;
}

// Always inlined: a frame of its own would cost time to unwind, and could take its caller's place by a tail call. The
// frame that it is inlined into is the first of the `leftOut`.
[[gnu::always_inline]] inline void Exception::initStackTrace(uint64_t leftOut) noexcept {
  if (!inner_ && creationStackTrace_.empty()) frames_ = capture_stack_trace(leftOut - 1, kMaxFrames);
}

// Each constructor captures the stack in its own frame, after the fields are set, so that the walk passes through no
// frame but its own before it reaches the code that raises.
Exception::Exception(Uncaptured /*unused*/, const GUID& clsid, WString descr, IExceptionObject* inner,
                     const GUID& uiHelper, const Categories& categories, WString creationStackTrace)
    : clsid_(clsid),
      descr_(std::move(descr)),
      inner_(inner),
      creationStackTrace_(std::move(creationStackTrace)),
      categories_(categories),
      uiHelper_(uiHelper),
      count_(current_ecxeptions_count()) {}

Exception::Exception(const char16_t* descr, IExceptionObject* inner)
    : Exception(Uncaptured(), kClsid, WString(descr), inner, kNullGuid, {}, {}) {
  initStackTrace(kPublicConstructionFrames);
}

Exception::Exception(WString descr, IExceptionObject* inner)
    : Exception(Uncaptured(), kClsid, std::move(descr), inner, kNullGuid, {}, {}) {
  initStackTrace(kPublicConstructionFrames);
}

Exception::Exception(WString descr, IExceptionObject* inner, const GUID& uiHelper, const Categories& categories,
                     WString creationStackTrace)
    : Exception(Uncaptured(), kClsid, std::move(descr), inner, uiHelper, categories, std::move(creationStackTrace)) {
  initStackTrace(kPublicConstructionFrames);
}

// The protected ones are never inlined, so that an optimised build has the frames that the trace leaves out.
[[gnu::noinline]] Exception::Exception(const GUID& clsid, const char16_t* descr, IExceptionObject* inner,
                                       const GUID& uiHelper, const Categories& categories, WString creationStackTrace)
    : Exception(Uncaptured(), clsid, WString(descr), inner, uiHelper, categories, std::move(creationStackTrace)) {
  initStackTrace(kProtectedConstructionFrames);
}

[[gnu::noinline]] Exception::Exception(const GUID& clsid, WString descr, IExceptionObject* inner, const GUID& uiHelper,
                                       const Categories& categories, WString creationStackTrace)
    : Exception(Uncaptured(), clsid, std::move(descr), inner, uiHelper, categories, std::move(creationStackTrace)) {
  initStackTrace(kProtectedConstructionFrames);
}

Exception::Exception(const Exception& other) = default;
Exception::Exception(Exception&& other) noexcept = default;
Exception::~Exception() = default;

// `other` may live inside the cause that this exception is about to let go of.
Exception& Exception::operator=(const Exception& other) { return *this = Exception(other); }
Exception& Exception::operator=(Exception&& other) noexcept = default;

WString Exception::creationStackTrace() const {
  return creationStackTrace_.empty() && frames_ ? print_stack_trace(*frames_) : creationStackTrace_;
}

void Exception::setOnClientFromServer() {
  if (!creationStackTrace_.empty()) {
    serverStackTrace_ = std::exchange(creationStackTrace_, WString());
    initStackTrace(kReceivingFrames);
  }
  if (!categories_[kKeepLocalCategories]) categories_ &= ~kLocalCategories;
}

InterfacePtr<IExceptionObject> Exception::object() const {
  const LSEHelper scope;
  InterfacePtr<IExceptionObject> object = create_exception_object(clsid_);
  if (object) object->assign(*this);
  return object;
}

}  // namespace vorn
