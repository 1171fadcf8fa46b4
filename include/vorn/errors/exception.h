#pragma once

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/source_place.h>
#include <vorn/base/strings.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions_count.h>
#include <vorn/errors/stack_trace.h>

namespace vorn {

/// The root of every error that the platform raises. It is thrown by value and caught by class; it has no virtual
/// operations, so a copy made through a reference to the root keeps only the root's fields. object() keeps them all.
///
/// An exception without a cause or a given stack text captures the return addresses of the raising stack. They
/// become text only on demand.
class VORN_API Exception {
 public:
  static constexpr GUID kClsid = "f6f167a0-dcc9-49ad-8f8e-2c9d9904e4fe"_guid;

  /// The number of a bit of Categories. Those without a name here belong to other modules.
  using Category = uint32_t;
  static constexpr Category kCategoryCount = 24;
  using Categories = std::bitset<kCategoryCount>;

  static constexpr Category kFileCategory = 1;
  static constexpr Category kScriptCallCategory = 6;
  static constexpr Category kVersionCategory = 10;

  /// Empty for a number that names no bit.
  static constexpr Categories categoryOf(Category category) noexcept { return categoryOf({category}); }
  static constexpr Categories categoryOf(std::initializer_list<Category> categories) noexcept {
    uint32_t bits = 0;
    for (const Category category : categories) bits |= category < kCategoryCount ? 1U << category : 0;
    return bits;
  }

  /// A null text is an empty one.
  explicit Exception(const char16_t* descr = nullptr, IExceptionObject* inner = nullptr);
  explicit Exception(WString descr, IExceptionObject* inner = nullptr);
  Exception(WString descr, IExceptionObject* inner, const GUID& uiHelper, const Categories& categories,
            WString creationStackTrace = {});

  /// A copy is counted on the thread that created the original.
  Exception(const Exception& other);
  Exception(Exception&& other) noexcept;
  Exception& operator=(const Exception& other);
  Exception& operator=(Exception&& other) noexcept;
  ~Exception();

  /// The class that was raised. Slicing and deserialize() may make it differ from the class of this C++ object.
  const GUID& clsid() const noexcept { return clsid_; }

  /// The text for the user.
  const WString& descr() const noexcept { return descr_; }
  void descr(WString text) noexcept { descr_ = std::move(text); }

  /// The cause, or null.
  InterfacePtr<IExceptionObject> inner() const noexcept { return inner_; }
  void inner(IExceptionObject* cause) noexcept { inner_ = InterfacePtr<IExceptionObject>(cause); }

  const Categories& categories() const noexcept { return categories_; }

  /// The class of a helper that can present this error to the user; the null GUID if there is none.
  const GUID& uiHelperUUID() const noexcept { return uiHelper_; }

  /// The stack text that was given or read, or else the captured frames as text.
  WString creationStackTrace() const;

  /// The stack of the side that first raised the error, once setOnClientFromServer() has run.
  const WString& serverStackTrace() const noexcept { return serverStackTrace_; }

  /// For the receiving side of a border: files the stack text that arrived as the server's, captures this side's
  /// stack, and drops the categories that only make sense where the error happened.
  void setOnClientFromServer();

  /// A copy with all its fields inside a new exception object. Null without a current process that knows the class.
  InterfacePtr<IExceptionObject> object() const;

  /// This object as an `E`, if that is exactly its class; otherwise null. Unlike clsid(), it can't be misled.
  template <class E>
  const E* as() const noexcept {
    return *realClass_.clsid == E::kClsid ? static_cast<const E*>(this) : nullptr;
  }

  /// The root record (docs/formats/exceptions.md). A class that stores fields of its own hides both operations.
  /// Reading drops a cause of an unknown class. It throws ListStreamException, also for causes nested too deeply,
  /// and std::invalid_argument for malformed categories.
  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 protected:
  Exception(const GUID& clsid, const char16_t* descr, IExceptionObject* inner, const GUID& uiHelper,
            const Categories& categories, WString creationStackTrace = {});
  Exception(const GUID& clsid, WString descr, IExceptionObject* inner, const GUID& uiHelper,
            const Categories& categories, WString creationStackTrace = {});

  /// The three items that open the root record: the class, the description and the list of the cause.
  void putHead(IOutPersistenceStorage* storage) const;
  void getHead(IInPersistenceStorage* storage);

 private:
  template <class Self, class Base>
  friend class ExceptionOf;

  /// Names the class of the C++ object. Constructors set it; it never passes from one object to another.
  struct RealClass {
    RealClass() = default;
    RealClass(const RealClass&) noexcept {}
    RealClass& operator=(const RealClass&) noexcept { return *this; }

    const GUID* clsid = &kClsid;
  };

  struct Uncaptured {};

  /// Sets every field but the frames.
  Exception(Uncaptured, const GUID& clsid, WString descr, IExceptionObject* inner, const GUID& uiHelper,
            const Categories& categories, WString creationStackTrace);

  /// Captures the stack but for the `leftOut` innermost frames, the caller's own the first of them.
  void initStackTrace(uint64_t leftOut) noexcept;

  GUID clsid_;
  WString descr_;
  InterfacePtr<IExceptionObject> inner_;
  std::optional<StackTrace> frames_;
  WString creationStackTrace_;
  WString serverStackTrace_;
  Categories categories_;
  GUID uiHelper_;
  SharedPtr<ExceptionsCount> count_;
  RealClass realClass_;
};

/// The base of every exception class `Self`, which must declare its `kClsid`. For a class with an error code see
/// CodedException; for its exception object see ExceptionClass.
///
///     #include <vorn/resources/texts.h>
///
///     class VORN_API LocaleException : public ExceptionOf<LocaleException> {
///      public:
///       static constexpr GUID kClsid = "a5ac9977-cc6b-4878-95b5-4969293f7ed5"_guid;
///       LocaleException() : ExceptionOf(load_own_wstring("IDS_BADLOCALENAME")) {}
///     };
template <class Self, class Base = Exception>
class VORN_API ExceptionOf : public Base {
 public:
  explicit ExceptionOf(const char16_t* descr = nullptr, IExceptionObject* inner = nullptr)
      : ExceptionOf(WString(descr), inner) {}
  explicit ExceptionOf(WString descr, IExceptionObject* inner = nullptr, const GUID& uiHelper = kNullGuid,
                       const Exception::Categories& categories = {})
      : ExceptionOf(Self::kClsid, std::move(descr), inner, uiHelper, categories) {}

 protected:
  /// Lets a class derived from `Self` pass its own ID. Never inlined: it is one of the frames that the trace omits.
  [[gnu::noinline]] ExceptionOf(const GUID& clsid, WString descr, IExceptionObject* inner,
                                const GUID& uiHelper = kNullGuid, const Exception::Categories& categories = {})
      : Base(clsid, std::move(descr), inner, uiHelper, categories) {
    markRealClass();
  }

  ExceptionOf(const ExceptionOf& other) : Base(other) { markRealClass(); }
  ExceptionOf(ExceptionOf&& other) noexcept : Base(std::move(other)) { markRealClass(); }
  ExceptionOf& operator=(const ExceptionOf&) = default;
  ExceptionOf& operator=(ExceptionOf&&) noexcept = default;
  ~ExceptionOf() = default;

 private:
  void markRealClass() noexcept {
    static_assert(Self::kClsid != Base::kClsid, "an exception class declares its own kClsid");
    this->realClass_.clsid = &Self::kClsid;
  }
};

}  // namespace vorn
