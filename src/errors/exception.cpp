#include <vorn/errors/exception.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

#include "errors/stack_capture.h"

namespace vorn {
namespace {

constexpr uint64_t kConstructionFrames = 2;  // The root's constructor and the one that calls it.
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
// frame that it is inlined into is the first of those left out.
[[gnu::always_inline]] inline void Exception::initStackTrace() noexcept {
  if (!inner_ && creationStackTrace_.empty()) frames_ = capture_stack_trace(kConstructionFrames - 1, kMaxFrames);
}

// Each public constructor hands on to the root's directly, so that the two are all the frames of the construction.
Exception::Exception(const char16_t* descr, IExceptionObject* inner)
    : Exception(kClsid, WString(descr), inner, kNullGuid, {}) {}

Exception::Exception(WString descr, IExceptionObject* inner)
    : Exception(kClsid, std::move(descr), inner, kNullGuid, {}) {}

Exception::Exception(WString descr, IExceptionObject* inner, const GUID& uiHelper, const Categories& categories,
                     WString creationStackTrace)
    : Exception(kClsid, std::move(descr), inner, uiHelper, categories, std::move(creationStackTrace)) {}

Exception::Exception(const GUID& clsid, const char16_t* descr, IExceptionObject* inner, const GUID& uiHelper,
                     const Categories& categories, WString creationStackTrace)
    : Exception(clsid, WString(descr), inner, uiHelper, categories, std::move(creationStackTrace)) {}

// Never inlined, so that an optimised build has the frames that the trace leaves out.
[[gnu::noinline]] Exception::Exception(const GUID& clsid, WString descr, IExceptionObject* inner, const GUID& uiHelper,
                                       const Categories& categories, WString creationStackTrace)
    : clsid_(clsid),
      descr_(std::move(descr)),
      inner_(inner),
      creationStackTrace_(std::move(creationStackTrace)),
      categories_(categories),
      uiHelper_(uiHelper),
      count_(current_ecxeptions_count()) {
  initStackTrace();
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
    initStackTrace();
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
