/*
 * Defines the constructors of the general exception classes, the records of those with fields of
 * their own, and an ExceptionClass object for each class listed. Coded exceptions turn their error
 * into a description through a table of text keys and pass it to the base with the code.
 * VersionException writes its record by hand, while EDBException leaves that to the shared record
 * helpers; in both, the reading and the writing function must name the fields in the same order.
 */
#include <vorn/errors/buffer_exception.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/io_exception.h>
#include <vorn/text/widen.h>

namespace vorn {
namespace {

constexpr const char* kPivotSourceKeys[] = {"IDS_PIVOTSOURCE_ERROR_DATASOURCEERROR"};

// Position matters in tables like this: error_code_text reads the key at code - 1, so there code 1
// means IDS_IO_ERR_OUTOFBOUNDS, and a key put in the middle would shift the texts of the codes
// after it.
constexpr const char* kIOKeys[] = {
    "IDS_IO_ERR_OUTOFBOUNDS",    "IDS_IO_ERR_NOSOURCE",    "IDS_IO_ERR_NOTARGET",
    "IDS_IO_ERR_CHARCONVERSION", "IDS_IO_ERR_SOURCEFAULT", "IDS_IO_ERR_TARGETFAULT",
};

constexpr const char* kBufferKeys[] = {
    "IDS_EXCP_BUFFER_OUTOFBOUNDS", "IDS_EXCP_BUFFER_ILLEGALMARK", "IDS_EXCP_BUFFER_READONLY",
    "IDS_EXCP_BUFFER_OVERFLOW",    "IDS_EXCP_BUFFER_UNDERFLOW",
};

// Nothing in this file names these objects again, so any effect they have comes with their
// construction. FileException has its own beside its code.
const ExceptionClass<Exception> kExceptionClass;
const ExceptionClass<IllegalStateException> kIllegalStateClass;
const ExceptionClass<IllegalArgumentException> kIllegalArgumentClass;
const ExceptionClass<UnsupportedOperationException> kUnsupportedOperationClass;
const ExceptionClass<CtorException> kCtorClass;
const ExceptionClass<ContextException> kContextClass;
const ExceptionClass<RemotingException> kRemotingClass;
const ExceptionClass<StackOverflowException> kStackOverflowClass;
const ExceptionClass<TypeDomainPatternProviderException> kTypeDomainPatternProviderClass;
const ExceptionClass<DataSourceException> kDataSourceClass;
const ExceptionClass<ListStreamException> kListStreamClass;
const ExceptionClass<CancelOperationException> kCancelOperationClass;
const ExceptionClass<SCOM_Exception> kComponentClass;
const ExceptionClass<VersionException> kVersionClass;
const ExceptionClass<PivotSourceException> kPivotSourceClass;
const ExceptionClass<EDBException> kEDBClass;
const ExceptionClass<IOException> kIOClass;
const ExceptionClass<BufferException> kBufferClass;

}  // namespace

// Of the three constructors, this one alone passes a UI helper and categories.
ContextException::ContextException(WString descr, const Categories& categories)
    : ExceptionOf(std::move(descr), nullptr, kStandardErrorUiHelper, categories) {}

ContextException::ContextException(WString descr, IExceptionObject* inner) : ExceptionOf(std::move(descr), inner) {}

// The description stays empty, so what went wrong is found in the cause alone.
ContextException::ContextException(IExceptionObject* inner) : ExceptionOf(WString(), inner) {}

ListStreamException::ListStreamException(IExceptionObject* inner)
    : ExceptionOf(load_own_wstring("IDS_LISTSTREAMERROR"), inner) {}

CancelOperationException::CancelOperationException(Reason reason, WString descr, IExceptionObject* inner)
    : ExceptionOf(std::move(descr), inner), reason_(reason) {}

CancelOperationException::CancelOperationException(WString descr, IExceptionObject* inner)
    : CancelOperationException(Reason::Unspecified, std::move(descr), inner) {}

// The pointer that object() returns is a temporary that lives until the constructor called here
// has finished, so the raw pointer stays valid throughout. It is null when no object can be
// created for the cause's class id; the cause is then lost, but the reason is kept.
CancelOperationException::CancelOperationException(Reason reason, const Exception& cause)
    : CancelOperationException(reason, WString(), cause.object().get()) {}

SCOM_Exception::SCOM_Exception(Reason reason, WString descr, IExceptionObject* inner)
    : CodedException(reason, std::move(descr), inner) {}

VersionException::VersionException(WString descr, CString requestedVersion, const WString* downloadResource,
                                   IExceptionObject* inner)
    : ExceptionOf(std::move(descr), inner, kUiHelper, categoryOf(kVersionCategory)),
      requestedVersion_(std::move(requestedVersion)),
      downloadResource_(downloadResource ? *downloadResource : WString()) {}

// Replaces the tail of Exception's record: after the head come the version and perhaps the
// resource. Stack trace, categories and UI helper aren't written, so a reader keeps those that its
// object had before.
void VersionException::serialize(IOutPersistenceStorage* storage) const {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    putHead(storage);
    out.put(widen(requestedVersion_));
    // Left out when empty; deserialize recognises this by the absent comma. Another optional field
    // after it would be mistaken for the resource.
    if (!downloadResource_.empty()) out.put(downloadResource_);
  });
}

void VersionException::deserialize(IInPersistenceStorage* storage) {
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    getHead(storage);
    requestedVersion_ = narrow(in.next<WString>());
    // Assigned in both cases, so that an object read into twice doesn't keep the earlier resource.
    downloadResource_ = in.getComma() ? in.next<WString>() : WString();
  });
}

PivotSourceException::PivotSourceException(Error error, IExceptionObject* inner)
    : CodedException(error, describe(error, kPivotSourceKeys), inner) {}

EDBException::EDBException(int32_t code, WString text, WString descr, IExceptionObject* inner)
    : ExceptionOf(std::move(descr), inner), code_(code), text_(std::move(text)) {}

// The order of code_ and text_ here is the record's layout and must match deserialize.
void EDBException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, code_, text_);
}

void EDBException::deserialize(IInPersistenceStorage* storage) { get_exception_record(storage, *this, code_, text_); }

IOException::IOException(Error error, std::u16string_view detail, IExceptionObject* inner)
    : CodedException(error, describe(error, kIOKeys, detail), inner) {}

BufferException::BufferException(Error error, std::u16string_view detail, IExceptionObject* inner)
    : CodedException(error, describe(error, kBufferKeys, detail), inner) {}

}  // namespace vorn
