/*
 * Keeps a list text and its binary parts as elements of one compound storage file. The writer
 * numbers each part, puts an item with the part's name into the list, then hands out the element's
 * stream; the reader takes the next list item, checks its prefix and opens the element it names. A
 * reader must therefore ask for parts at the same places in the list where the writer did. On both
 * sides close() is open() with a null file, so teardown has one path.
 */
#include <optional>
#include <string>

#include <vorn/base/first_failure.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/compound_persistence.h>
#include <vorn/storage/storage_file.h>

#include "files/persistence/list_text.h"
#include "files/persistence/storage_bases.h"

namespace vorn {
namespace {

constexpr std::u16string_view kListElement = u"$Stream$";
constexpr std::u16string_view kFilePartPrefix = u"#file:";
constexpr uint64_t kPageSize = 512;
// Creates a missing element or empties an existing one. With no share bits, a part can't be opened
// a second time while its stream lives.
constexpr uint32_t kPartWriteMode = kOpenWrite | kOpenTruncate;
constexpr uint32_t kPartReadMode = kOpenRead | kShareRead;
/// Longer than any name that a writer gives.
constexpr size_t kMaxPartName = 64;

/// "f" and the part's number modulo 2^32 in ten digits.
WString part_name(uint64_t number) {
  // The cast keeps the text within ten digits, so the padding count below can't wrap: 7 gives
  // "f0000000007".
  const std::string digits = std::to_string(static_cast<uint32_t>(number));
  WString name(u"f");
  name.append(10 - digits.size(), u'0');
  for (const char digit : digits) name.push_back(static_cast<char16_t>(digit));
  return name;
}

InterfacePtr<IStorageFile> storage_handle() {
  auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
  if (!storage) throw_illegal_state(u"no storage file class");
  return storage;
}

InterfacePtr<IFileEx> random_access(IFile* file) {
  auto host = query<IFileEx>(file);
  if (!host) throw_illegal_argument(u"the file has no random access");
  return host;
}

class CompoundOutPersistenceStorage final
    : public ImplementsAggregatable<CompoundOutPersistenceStorage, OutStorageBase<>, ICompoundStreamAdapter> {
 public:
  ~CompoundOutPersistenceStorage() {
    try {
      close();
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

  /// Completes the earlier storage first; what that meets is raised, and the new file is not opened then.
  void open(IFile* file) override {
    // Torn down from the user to the used: list, text, element, storage. Each step that can fail
    // runs in its own attempt, so one failure doesn't keep the later members from being released.
    list_.reset();
    FirstFailure failure;
    failure.attempt([&] {
      if (text_) text_->close();
    });
    text_.reset();
    failure.attempt([&] {
      if (element_) element_->flush();
    });
    element_ = nullptr;
    failure.attempt([&] {
      if (storage_) storage_->close();
    });
    storage_ = nullptr;
    counter_ = 0;
    failure.raise();
    if (!file) return;
    const auto host = random_access(file);
    // Held locally until the list element is open, so that a failure up to there leaves storage_
    // and element_ null.
    auto storage = storage_handle();
    storage->create(host.get(), kStorageCreate, kPageSize);
    element_ = storage->openElement(WString(kListElement), kPartWriteMode);
    storage_ = std::move(storage);
    text_.emplace();
    open_list_text(*text_, element_.get());
    list_.emplace(text_->writer());
  }

  void open(const URL& url) override {
    // The earlier storage is completed before openURL truncates the target, which may be the same
    // file.
    close();
    open(file_system().openURL(url, kOpenReadWrite | kOpenTruncate).get());
  }

  void close() override { open(static_cast<IFile*>(nullptr)); }

  ListOutStream* listStream() override { return list_ ? &*list_ : nullptr; }

  /// The part's item names its element, which the caller then fills.
  InterfacePtr<IFileEx> binaryPartFile() override {
    // Without an open list the answer is null, whereas the reader raises.
    if (!list_) return nullptr;
    const WString name = part_name(++counter_);
    list_->putRecord([&] {
      text_->write(kFilePartPrefix);
      text_->write(name);
    });
    return query<IFileEx>(storage_->openElement(name, kPartWriteMode));
  }

 private:
  // Each member relies on those above it, so destruction in reverse order ends the users first.
  InterfacePtr<IStorageFile> storage_;
  InterfacePtr<IFile> element_;
  std::optional<OutputFileStream> text_;
  std::optional<ListOutStream> list_;
  uint64_t counter_ = 0;
};

class CompoundInPersistenceStorage final
    : public ImplementsAggregatable<CompoundInPersistenceStorage, IInPersistenceStorage, ICompoundStreamAdapter> {
 public:
  void open(IFile* file) override {
    input_.reset();
    element_ = nullptr;
    storage_ = nullptr;
    if (!file) return;
    const auto host = random_access(file);
    auto storage = storage_handle();
    storage->open(host.get(), 0);
    element_ = storage->openElement(WString(kListElement), kPartReadMode);
    storage_ = std::move(storage);
    input_.emplace(element_.get());
  }

  void open(const URL& url) override {
    close();
    open(file_system().openURL(url, kStorageReadMode).get());
  }

  void close() override { open(static_cast<IFile*>(nullptr)); }

  ListInStream* listStream() override { return input_ ? &input_->list : nullptr; }

  InterfacePtr<IFileEx> binaryPartFile() override {
    require_well_formed(input_.has_value());
    IReader* const reader = input_->text.reader();
    WString item;
    // Stops before the closing brace, which stays for the list reader.
    input_->list.getFixedRecord([&] {
      while (!reader->eof() && reader->peek() != u'}') {
        // Checked before each append, so an item holds at most 6 + 64 = 70 characters even when no
        // brace follows.
        require_well_formed(item.size() < kFilePartPrefix.size() + kMaxPartName);
        item.push_back(reader->read());
      }
      require_well_formed(item.view().starts_with(kFilePartPrefix));
    });
    return query<IFileEx>(storage_->openElement(WString(item.view().substr(kFilePartPrefix.size())), kPartReadMode));
  }

  InterfacePtr<IFile> forwardOnlyBinFile() override { return binaryPartFile(); }

 private:
  InterfacePtr<IStorageFile> storage_;
  InterfacePtr<IFile> element_;
  std::optional<ListTextInput> input_;
};

const ClassEntry<CompoundOutPersistenceStorage> kCompoundOutPersistenceStorageClass{
    kCompoundOutPersistenceStorageClsid};
const ClassEntry<CompoundInPersistenceStorage> kCompoundInPersistenceStorageClass{kCompoundInPersistenceStorageClsid};

}  // namespace
}  // namespace vorn
