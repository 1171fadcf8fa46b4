/*
 * Defines the exception for threading errors: its constructor gives the error code, the table of
 * text keys and the caller's detail to `describe`, and passes the resulting message to the base
 * class.
 */
#include <vorn/errors/exception_class.h>
#include <vorn/threads/thread_exception.h>

namespace vorn {
namespace {

constexpr const char* kKeys[] = {"IDS_ERR_THREAD_INTERRUPTED", "IDS_ERR_THREAD_CANCELLED", "IDS_ERR_THREAD_EXECUTION",
                                 "IDS_ERR_THREAD_REJECTEDEXECUTION", "IDS_ERR_THREAD_TIMEOUT"};

const ExceptionClass<ThreadException> kThreadExceptionClass;

}  // namespace

ThreadException::ThreadException(Error error, std::u16string_view detail, IExceptionObject* inner)
    : CodedException(error, describe(error, kKeys, detail), inner) {}

}  // namespace vorn
