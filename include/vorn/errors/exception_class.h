#pragma once

#include <vorn/base/com/implements.h>
#include <vorn/errors/exception.h>
#include <vorn/scom/class_map.h>

namespace vorn {

/// The exception object of class `E`. A new one carries a default-constructed `E`.
template <class E>
class ExceptionObject final : public Implements<ExceptionObject<E>, IExceptionObject, IPersistentObject> {
 public:
  void assign(const Exception& exception) override {
    if (const E* whole = exception.as<E>()) {
      carried_ = E(*whole);  ///< Copied first, as it may live inside the cause that is being replaced.
    } else {
      static_cast<Exception&>(carried_) = exception;
    }
  }

  void setDescr(const WString& text) override { carried_.descr(text); }
  void setInner(IExceptionObject* inner) override { carried_.inner(inner); }
  [[noreturn]] void rethrow() override { throw carried_; }
  const Exception* exception() override { return &carried_; }
  void setOnClientFromServer() override { carried_.setOnClientFromServer(); }

  const GUID& clsid() override { return E::kClsid; }
  void write(IOutPersistenceStorage* storage) override { carried_.serialize(storage); }
  void read(IInPersistenceStorage* storage) override { carried_.deserialize(storage); }

 private:
  E carried_;
};

/// Enters the exception object of `E` into the class map. Each exception class needs one, in one source file:
///
///     #include <vorn/threads/thread_exception.h>
///
///     const ExceptionClass<ThreadException> kThreadExceptionClass;
template <class E>
class ExceptionClass : public ClassEntry<ExceptionObject<E>> {
 public:
  ExceptionClass() : ClassEntry<ExceptionObject<E>>{E::kClsid} {}
};

}  // namespace vorn
