#include <vorn/base/io/failures.h>
#include <vorn/files/file_streams.h>
#include <vorn/files/storages.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/streams/memory_file.h>
#include <vorn/values/value.h>

namespace vorn {
namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

/// Raises without a current process.
InterfacePtr<IStreamAdapter> open_storage(const GUID& clsid, IFile* file) {
  InterfacePtr<IStreamAdapter> storage = create_stream_adapter(clsid);
  if (!storage) throw_illegal_state();
  storage->open(file);
  return storage;
}

}  // namespace

void GenericValue::toString(WString& out) const {
  out.clear();
  const InterfacePtr<IFileEx> file = create_memory_file();
  const auto storage = open_storage(kTextOutPersistenceStorageClsid, file.get());
  serialize(query<IOutPersistenceStorage>(storage).get());
  storage->close();
  file->seek(0, SeekOrigin::Begin);
  load_utf8(file.get(), out);
}

void GenericValue::fromString(std::u16string_view text, GenericValue& target) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(1);
  // Not save_utf8: that would turn a CR LF inside a string into a bare line feed.
  const InterfacePtr<IFileEx> file = create_memory_file();
  OutputFileStream stream;
  stream.open(file.get(), kUTF8Encoding, true, kWindowsLineSeparator);
  stream.write(text);
  stream.close();
  file->seek(0, SeekOrigin::Begin);
  deserialize(query<IInPersistenceStorage>(open_storage(kTextInPersistenceStorageClsid, file.get())).get(), target);
}

}  // namespace vorn
