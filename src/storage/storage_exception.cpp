/*
 * Builds the message of a storage exception from a text resource chosen by the reason, followed by
 * the URL in quotes, and saves and restores the reason code and URL.
 */
#include <vorn/errors/exception_class.h>
#include <vorn/resources/texts.h>
#include <vorn/storage/storage_exception.h>

namespace vorn {
namespace {

const ExceptionClass<StorageException> kStorageExceptionClass;

WString describe_failure(StorageError reason, const URL& url) {
  constexpr std::pair<StorageError, const char*> kKeys[] = {
      {StorageError::BadFormat, "IDS_STERROR_BADFORMAT"},
      {StorageError::IsDestination, "IDS_STERROR_ISDESTINATION"},
      {StorageError::FileNotFound, "IDS_STERROR_FILENOTFOUND"},
      {StorageError::Overflow, "IDS_STERROR_OVERFLOW"},
  };
  WString text;
  for (const auto& [key, name] : kKeys) {
    if (key == reason) text = load_vorn_wstring(name);
  }
  // A reason without a row in the table leaves the text empty, so the message is then just the
  // quoted URL.
  return std::move(text) + u" '" + url.content() + u"'";
}

}  // namespace

StorageException::StorageException(Error reason, const URL& url, IExceptionObject* inner)
    : CodedException(reason, describe_failure(reason, url), inner), url_(url) {}

void StorageException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, code_, url_);
}

// Takes the fields in the order in which serialize puts them; change both together.
void StorageException::deserialize(IInPersistenceStorage* storage) {
  get_exception_record(storage, *this, code_, url_);
}

}  // namespace vorn
