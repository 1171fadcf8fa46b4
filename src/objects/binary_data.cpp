/*
 * Implements the script type BinaryData, an unchanging run of bytes held in memory or in a file,
 * and the functions that create such values. A creator makes an empty value and fills it once, by
 * setBytes(), copyFrom(), decodeBase64() or wrap(). Later reads of a data file by the value itself
 * go through readOwn(), because the file has one position that others may move. Scripts reach the
 * value through kType, whose constructor loads a named file and whose writing and stream methods
 * hand the value to components created by class id.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/buffers/base64.h>
#include <vorn/buffers/hex.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/temp_file.h>
#include <vorn/objects/binary_data.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/text/characters.h>
#include <vorn/url/safe_mode.h>
#include <vorn/values/type_ids.h>

#include "objects/read_only_file.h"

namespace vorn {
namespace {

/// Up to this size bytes stay in memory, and temporary files keep their content there.
constexpr uint64_t kMemoryLimit = 0x100000;
/// From this size a value may move its bytes to another file.
constexpr uint64_t kLargeData = 0x8000000;
/// What the text form shows at most.
constexpr size_t kShownBytes = 256;
constexpr size_t kReadBlock = 0x10000;

// Both stored forms carry this number and both readers ignore it, so a later version has to keep
// the same beginning.
constexpr uint32_t kStoredFormVersion = 1;
constexpr int32_t kReadShared = 0x108;
constexpr int32_t kWriteMode = 16;

constexpr Term kFileNameTerm{u"FileName", u"ИмяФайла"};
constexpr Term kStreamTerm{u"Stream", u"Поток"};
constexpr Term kNotifyTerm{u"NotifyDescription", u"ОписаниеОповещения"};
constexpr GUID kNotifyDescriptionTypeId = "2359c89d-e6df-4d58-b5cf-6ca3bd7b4238"_guid;

/// The bytes summed as signed 8-bit numbers, wrapping at 32 bits.
///
/// Eight bytes at a time: a signed byte is its unsigned value with the top bit flipped, less 128, and the flipped
/// bytes are added in 16-bit lanes, which can take 128 words before they must be emptied.
uint32_t byte_sum(const char* bytes, size_t n, uint32_t sum = 0) noexcept {
  constexpr uint64_t kTopBits = 0x8080808080808080;
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FF;
  // A word adds at most 2 * 255 = 510 to a lane, and 128 * 510 = 65280 still fits 16 bits, while
  // 129 words could reach 65790.
  constexpr size_t kWordsPerRound = 128;
  size_t i = 0;
  while (n - i >= sizeof(uint64_t)) {
    const size_t words = std::min((n - i) / sizeof(uint64_t), kWordsPerRound);
    uint64_t lanes = 0;
    for (size_t w = 0; w < words; ++w, i += sizeof(uint64_t)) {
      uint64_t word;
      // The bytes may start at any address, so the word is copied out. Its byte order doesn't
      // matter to a sum.
      std::memcpy(&word, bytes + i, sizeof word);
      // The byte -1 is 0xFF and becomes 0x7F, which is 127; less 128 that is -1 again.
      word ^= kTopBits;
      lanes += (word & kLowBytes) + ((word >> 8) & kLowBytes);
    }
    const uint64_t total = (lanes & 0xFFFF) + (lanes >> 16 & 0xFFFF) + (lanes >> 32 & 0xFFFF) + (lanes >> 48);
    // Takes back the 128 that each byte was raised by, which is 131072 for a full round. Unsigned
    // arithmetic wraps, so a negative sum comes out right modulo 2^32.
    sum += static_cast<uint32_t>(total) - static_cast<uint32_t>(words * sizeof(uint64_t) * 128);
  }
  for (; i < n; ++i) sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i])));
  return sum;
}

/// Passes bytes on to another file, and sums and counts them on the way.
class SummingFile final : public ImplementsOwned<SummingFile, IFile> {
 public:
  // Keeps a reference, so the inner file must outlive this object.
  explicit SummingFile(IFile& inner) noexcept : inner_(inner) {}

  URL url() override { return inner_.url(); }
  size_t read(void* buffer, size_t count) override {
    // Counts what was really read, which may be less than asked for.
    const size_t got = inner_.read(buffer, count);
    add(buffer, got);
    return got;
  }
  void write(const void* buffer, size_t count) override {
    inner_.write(buffer, count);
    add(buffer, count);
  }
  void flush() override { inner_.flush(); }

  uint32_t sum() const noexcept { return sum_; }
  uint64_t count() const noexcept { return count_; }

 private:
  void add(const void* bytes, size_t n) noexcept {
    // Goes on from the sum so far, so the result doesn't depend on how the bytes are split into
    // calls.
    sum_ = byte_sum(static_cast<const char*>(bytes), n, sum_);
    count_ += n;
  }

  IFile& inner_;
  uint32_t sum_ = 0;
  uint64_t count_ = 0;
};

template <class Interface>
InterfacePtr<Interface> outside_component(const GUID& clsid) {
  auto component = create_instance<Interface>(clsid);
  // Callers use the result without a test, so a component that can't be created has to end in an
  // exception.
  if (!component) throw ContextException(load_own_wstring("IDS_BINARYDATA_NO_COMPONENT"));
  return component;
}

/// A value holds nothing, or its bytes in memory, or in a file from a start offset to the file's end. It gets them
/// once and never changes them. Whatever touches the data takes the writer lock, which the views share.
class BinaryDataValue final : public ScriptObject<BinaryDataValue, IPersistentObject, IFilePositionOwner,
                                                  IAltSerializableValue, IBinaryDataValue> {
 public:
  static const TypeTable kType;

  void setBytes(const char* bytes, size_t n) {
    const ExclusiveLock guard(lock_);
    // Exactly 0x100000 bytes still stay in memory; one more goes to a temporary file.
    if (n <= kMemoryLimit) {
      memory_.assign(bytes, bytes + n);
      inMemory_ = true;
    } else {
      InterfacePtr<IFileEx> file = create_temp_file(kMemoryLimit);
      file->write(bytes, n);
      // Writing left the position at the end, while keepFile() records that the data starts at 0
      // and that nobody has moved the file.
      file->seek(0, SeekOrigin::Begin);
      keepFile(std::move(file), n);
      // Has to follow keepFile(), which forgets the hash. The bytes are at hand here, so summing
      // them now saves reading the file later.
      hash_ = byte_sum(bytes, n);
      hashKnown_ = true;
    }
    length_ = n;
  }

  // The bytes go to a temporary file even when they are few, since their number isn't known
  // beforehand. memoryData() therefore gives null for such a value, and the hash is left for
  // hashCode() to find.
  void copyFrom(IFile* source) {
    const ExclusiveLock guard(lock_);
    InterfacePtr<IFileEx> file = create_temp_file(kMemoryLimit);
    const uint64_t copied = copy_file(file.get(), source);
    file->seek(0, SeekOrigin::Begin);
    keepFile(std::move(file), copied);
  }

  // Takes over the file as it is, without copying. The data runs from the current position to the
  // end: position 10 in a file of 30 bytes gives a start of 10 and a length of 20. A position past
  // the end gives no data.
  void wrap(IFileEx* file) {
    const auto start = file->seek(0, SeekOrigin::Current);
    const auto end = file->seek(0, SeekOrigin::End);
    file->seek(static_cast<int64_t>(start), SeekOrigin::Begin);
    keepFile(InterfacePtr<IFileEx>(file), end > start ? end - start : 0);
    // keepFile() has just set the start to 0, so the real one must be stored after it.
    start_ = start;
  }

  bool decodeBase64(IReader* reader) {
    const ExclusiveLock guard(lock_);
    InterfacePtr<IFileEx> file = create_temp_file(kMemoryLimit);
    // Finds the length and the hash while the decoder writes, which spares a second pass over the
    // file.
    SummingFile summing(*file);
    // The value takes the file over only after success, so bad input leaves it empty.
    if (!decode_base64(reader, &summing, false)) return false;
    file->seek(0, SeekOrigin::Begin);
    keepFile(std::move(file), summing.count());
    hash_ = summing.sum();
    hashKnown_ = true;
    return true;
  }

  // IValue

  bool getString(WString& out) override {
    out.clear();
    if (length_ == 0) return true;
    const ExclusiveLock guard(lock_);
    CString shown;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(length_, kShownBytes));
    if (inMemory_) {
      shown.assign(memory_.data(), count);
    } else {
      readOwn([&] {
        char* into = shown.append_space(count);
        // Cuts the text to what was read, in case the file gives fewer bytes than expected.
        shown.resize(read_fully(file_.get(), into, count));
      });
    }
    // Each byte takes two digits and a space, and the last 3 are for the dots.
    out.reserve(shown.size() * 3 + 3);
    for (size_t i = 0; i < shown.size(); ++i) {
      if (i != 0) out.push_back(u' ');
      // The cast keeps bytes from 0x80 up from turning into negative numbers.
      out.append(bin_hex(static_cast<uint8_t>(shown[i])), 2);
    }
    if (length_ > kShownBytes) out.append(u"...");
    return true;
  }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const InterfacePtr<IBinaryDataValue> peer = query<IBinaryDataValue>(other);
    if (!peer) return false;
    // Null unless the other value keeps its bytes in memory; then the streams are compared,
    // whatever each side uses.
    const char* theirs = peer->memoryData();
    if (inMemory_ && theirs) {
      // The sizes are compared first, so memcmp() stays within both blocks.
      return peer->size() == length_ && std::memcmp(memory_.data(), theirs, memory_.size()) == 0;
    }
    if (peer->size() != length_) return false;
    // A length of 0 asks for everything from the offset to the end.
    return compare_exfiles(openStreamForRead(0, 0).get(), peer->openStreamForRead(0, 0).get());
  }

  // The sum is the same whether the bytes lie in memory or in a file, as it must be for values
  // that isEqual() calls equal. A value without data gives 0, the sum of no bytes.
  int32_t hashCode() override {
    if (inMemory_) return static_cast<int32_t>(byte_sum(memory_.data(), memory_.size()));
    if (!file_) return 0;
    // Taken before hashKnown_ is tested, so that two threads don't compute the hash at the same
    // time.
    const ExclusiveLock guard(lock_);
    if (!hashKnown_) {
      readOwn([&] {
        halvo::Vector<char> block(kReadBlock);
        uint32_t sum = 0;
        for (uint64_t left = length_; left != 0;) {
          const size_t got = file_->read(block.data(), static_cast<size_t>(std::min<uint64_t>(left, block.size())));
          // A file that ends early must not keep the loop waiting for the remaining bytes.
          if (got == 0) break;
          sum = byte_sum(block.data(), got, sum);
          left -= got;
        }
        hash_ = sum;
      });
      // Set after the reading, so an exception on the way leaves the hash unknown and the next
      // call tries again.
      hashKnown_ = true;
    }
    return static_cast<int32_t>(hash_);
  }

  // IPersistentObject

  const GUID& clsid() override { return kBinaryDataValueClsid; }

  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    // The record in the list holds no data of its own; the bytes go to the storage's binary part.
    out.putVersionedRecord(kStoredFormVersion, [&] { writeTo(storage->binaryPartFile().get()); });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.getVersionedRecord([&](uint32_t /*version*/) {  // Every version of the form begins alike.
      copyFrom(storage->binaryPartFile().get());
    });
  }

  // IFilePositionOwner

  const void* positionHolder() override { return holder_; }
  // Whoever moves the data file must leave a holder here, because readOwn() seeks to the start
  // before reading only if one is set.
  void setPositionHolder(const void* holder) override { holder_ = holder; }

  // IAltSerializableValue

  void writeBinaryPart(IOutPersistenceStorage* storage, bool /*nested*/) override {
    ListOutStream& out = *storage->listStream();
    out.putVersionedRecord(kStoredFormVersion, [&] {
      // A data file that can store itself does so, and the other kinds have their bytes copied.
      const InterfacePtr<IAltSerializableValue> selfStoring = query<IAltSerializableValue>(file_);
      // readBinaryPart() reads this flag first to learn which of the two forms follows.
      out.put(bool{selfStoring});
      if (selfStoring) {
        // The file needs the flag before it writes, since this value merely keeps it for the file.
        selfStoring->setPartFlag(partFlag_);
        selfStoring->writeBinaryPart(storage, true);
      } else {
        writeTo(storage->binaryPartFile().get());
      }
    });
  }

  void readBinaryPart(IInPersistenceStorage* storage, bool /*nested*/) override {
    ListInStream& in = *storage->listStream();
    in.getVersionedRecord([&](uint32_t /*version*/) {  // Every version of the form begins alike.
      if (!in.next<bool>()) {
        // copyFrom() takes the lock itself, which is why this method locks only in the other
        // branch.
        copyFrom(storage->binaryPartFile().get());
        return;
      }
      // Stored data names this class; without it the data can't be read.
      const auto part = create_instance<IAltSerializableValue>(kBinaryPartFileClsid);
      const InterfacePtr<IFileEx> file = query<IFileEx>(part);
      if (!file) throw ListStreamException();
      part->readBinaryPart(storage, true);
      // Seeking to the end gives the size. The way back matters as well, since keepFile() takes
      // the data to start at 0.
      const uint64_t size = file->seek(0, SeekOrigin::End);
      file->seek(0, SeekOrigin::Begin);
      const ExclusiveLock guard(lock_);
      keepFile(file, size);
    });
  }

  void setPartFlag(bool flag) override { partFlag_ = flag; }
  bool partFlag() override { return partFlag_; }

  // IBinaryDataValue

  void getBytes(CString& out) override {
    const ExclusiveLock guard(lock_);
    if (inMemory_) {
      out.assign(memory_.data(), memory_.size());
      return;
    }
    out.clear();
    if (!file_) return;
    out.reserve(static_cast<size_t>(length_));
    readOwn([&] {
      constexpr size_t kBlock = 32768;
      for (;;) {
        char* into = out.append_space(kBlock);
        const size_t got = file_->read(into, kBlock);
        // Gives back the part of the block that the read didn't fill, so the text holds exactly
        // the bytes received.
        out.resize(out.size() - kBlock + got);
        if (got == 0) break;
      }
    });
  }

  // A value that holds nothing writes nothing and reports no error.
  void writeTo(IFile* target) override {
    const ExclusiveLock guard(lock_);
    if (inMemory_) {
      if (!memory_.empty()) target->write(memory_.data(), memory_.size());
    } else if (file_) {
      readOwn([&] { copy_file(target, file_.get()); });
    }
  }

  void writeToURL(const URL& url) override {
    IFileSystem* files = current_file_system_service();
    if (!files) throw_illegal_state();
    const InterfacePtr<IFileEx> target = query<IFileEx>(files->openURL(url, kWriteMode));
    // The opened file must offer IFileEx, or the call is refused before any byte is written.
    if (!target) throw_unexpected_call(url, u"BinaryData::writeToURL");
    writeTo(target.get());
  }

  InterfacePtr<IFileEx> openStreamForRead(uint64_t offset, uint64_t length) override {
    // Offset and length are cut to the data: with 100 bytes, offset 90 and length 20 give the last
    // 10, and an offset of 200 gives an empty view.
    const uint64_t from = std::min(offset, length_);
    const uint64_t rest = length_ - from;
    const uint64_t count = length == 0 ? rest : std::min(length, rest);
    // The view gets the lock because it shares the file's single position with this value. The
    // offset counts from the start of the file, so start_ is added.
    if (file_) return create_read_only_file_ex(this, &lock_, file_.get(), start_ + from, count);
    if (inMemory_) return create_memory_view(this, &lock_, memory_.data() + from, count);
    return create_empty_file();
  }

  // Null tells the caller to use a stream or getBytes() instead.
  const char* memoryData() override { return inMemory_ ? memory_.data() : nullptr; }
  uint64_t size() override { return length_; }

  bool relocateLargeData(const LargeDataRelocation& factory, void* argument) override {
    // Declines without a file, below 128 MiB, and for a file that stores itself, as
    // writeBinaryPart() relies on that file.
    if (!file_ || length_ < kLargeData || query<IAltSerializableValue>(file_)) return false;
    InterfacePtr<IFileEx> file = factory.relocate(*this, argument, factory);
    if (!file) return false;
    // The new file holds the bytes from its start, and nobody has moved it yet.
    file->seek(0, SeekOrigin::Begin);
    // The bytes are the same, so length and hash stay valid. keepFile() would throw the hash away.
    file_ = std::move(file);
    start_ = 0;
    holder_ = nullptr;
    return true;
  }

 private:
  // Resets all that depends on the file. Callers that know the hash or another start set them
  // afterwards, and the file must already stand at the start of its data.
  void keepFile(InterfacePtr<IFileEx> file, uint64_t length) {
    file_ = std::move(file);
    length_ = length;
    start_ = 0;
    holder_ = nullptr;
    hashKnown_ = false;
  }

  /// Reads through the data file from the start offset, and leaves it there. The lock is held.
  template <class Read>
  void readOwn(Read read) {
    // Without a holder the file still stands at the start, where keepFile() or the previous call
    // left it, and no seek is needed.
    if (holder_) {
      file_->seek(static_cast<int64_t>(start_), SeekOrigin::Begin);
      holder_ = static_cast<IFilePositionOwner*>(this);
    }
    read();
    // The next call may skip its seek, so it depends on this one.
    file_->seek(static_cast<int64_t>(start_), SeekOrigin::Begin);
  }

  static InterfacePtr<IValue> fromFile(const Converted<WString>& given) {
    const WString& name = given;
    InterfacePtr<BinaryDataValue> value = make<BinaryDataValue>();
    try {
      value->copyFrom(open_for_reading(URL(u"sfile", name.view())).get());
    } catch (const FileException& error) {
      // A file that can't be opened or read is reported as a failed constructor, with the original
      // error object passed along.
      throw CtorException(error.object().get());
    }
    return value;
  }

  static InterfacePtr<IFile> open_for_reading(const URL& url) {
    IFileSystem* files = current_file_system_service();
    if (!files) throw_illegal_state();
    return files->openURL(url, kReadShared);
  }

  void writeMethod(Arguments& args) {
    outside_component<IBinaryDataMethods>(kBinaryDataMethodsClsid)->write(this, args);
  }

  uint64_t sizeMethod() const { return length_; }

  bool openStreamMethod(GenericValue* result, Arguments& /*args*/) {
    outside_component<IBinaryDataMethods>(kBinaryDataMethodsClsid)->openStreamForRead(result, this);
    return true;
  }

  void beginWrite(Arguments& args) {
    outside_component<IBinaryDataAsyncMethods>(kBinaryDataAsyncMethodsClsid)->beginWrite(this, 0, args);
  }

  bool writeAsync(GenericValue* result, Arguments& args) {
    outside_component<IBinaryDataAsyncMethods>(kBinaryDataAsyncMethodsClsid)->writeAsync(this, 0, result, args);
    return true;
  }

  IRWMutexSimpleImpl lock_;
  InterfacePtr<IFileEx> file_;
  // Differs from 0 only for a wrapped file that didn't stand at its beginning.
  uint64_t start_ = 0;
  halvo::Vector<char> memory_;
  // Tells an empty block of bytes from a value that was given nothing, which an empty vector alone
  // could not.
  bool inMemory_ = false;
  uint64_t length_ = 0;
  uint32_t hash_ = 0;
  // Concerns data in a file; the hash of bytes in memory is computed at each call.
  bool hashKnown_ = false;
  const void* holder_ = nullptr;
  bool partFlag_ = false;
};

/// Checks safe mode before anything else, and makes a value only of exactly one argument.
class BinaryDataType final : public ScriptTypeWith<BinaryDataType> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  InterfacePtr<IValue> ctor(Arguments& args) override {
    // The constructor in the table opens the named file at once, so the check has to come before
    // it.
    if (ISafeModeContext* safeMode = current_safe_mode_service()) safeMode->checkFileAccess(true);
    if (args.size() != 1) return nullptr;
    return TableType::ctor(args);
  }
};

// Each entry is one way to call the method: with a file name or with a stream.
constexpr Parameters kWriteTargets[] = {{required(kFileNameTerm, kStringTypeId)},
                                        {required(kStreamTerm, kStreamTypeId)}};
constexpr Parameters kBeginWriteTargets[] = {
    {required(kNotifyTerm, kNotifyDescriptionTypeId), required(kFileNameTerm, kStringTypeId)},
    {required(kNotifyTerm, kNotifyDescriptionTypeId), required(kStreamTerm, kStreamTypeId)}};

// Ties each script name, given in English and Russian, to the method that runs it. The declared
// parameters must agree with what those methods expect in their arguments.
constinit const TypeTable BinaryDataValue::kType{
    .name = {u"BinaryData", u"ДвоичныеДанные"},
    .id = kBinaryDataTypeId,
    .instanceId = kBinaryDataValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_BINARYDATA",
    .isMutable = false,
    .constructors = {{constructor<&BinaryDataValue::fromFile>, {required(kFileNameTerm, kStringTypeId)}}},
    .methods =
        {
            {.name = {u"Write", u"Записать"},
             .body = procedure<&BinaryDataValue::writeMethod>,
             .params = {required()},
             .variants = {kWriteTargets[0], kWriteTargets[1]}},
            {{u"Size", u"Размер"}, function<&BinaryDataValue::sizeMethod>},
            {{u"OpenStreamForRead", u"ОткрытьПотокДляЧтения"},
             function<&BinaryDataValue::openStreamMethod>,
             {},
             kStreamTypeId,
             {{}}},
            {.name = {u"BeginWrite", u"НачатьЗапись"},
             .body = procedure<&BinaryDataValue::beginWrite>,
             .params = {required(), required()},
             .variants = {kBeginWriteTargets[0], kBeginWriteTargets[1]}},
            {.name = {u"WriteAsync", u"ЗаписатьАсинх"},
             .body = function<&BinaryDataValue::writeAsync>,
             .params = {required()},
             .result = kAsyncResultTypeId,
             .variants = {kWriteTargets[0], kWriteTargets[1]}},
        },
};

const ScriptClass<BinaryDataValue, BinaryDataType> kBinaryDataClass;

}  // namespace

InterfacePtr<IBinaryDataValue> create_binary_data_val(const char* bytes, size_t n) {
  InterfacePtr<BinaryDataValue> value = make<BinaryDataValue>();
  value->setBytes(bytes, n);
  return value;
}

InterfacePtr<IBinaryDataValue> create_binary_data_val(IFile* file) {
  InterfacePtr<BinaryDataValue> value = make<BinaryDataValue>();
  value->copyFrom(file);
  return value;
}

InterfacePtr<IBinaryDataValue> create_binary_data_val(const URL& url) {
  IFileSystem* files = current_file_system_service();
  if (!files) throw_illegal_state();
  return create_binary_data_val(files->openURL(url, kReadShared).get());
}

InterfacePtr<IBinaryDataValue> create_binary_data_val(IReader* base64) {
  InterfacePtr<BinaryDataValue> value = make<BinaryDataValue>();
  // Text that isn't valid Base64 gives null, so callers have to test the result.
  if (!value->decodeBase64(base64)) return nullptr;
  return value;
}

// Reads pairs of hexadecimal digits with optional blanks between the pairs: 0A ff gives the bytes
// 10 and 255. An empty text gives an empty value.
InterfacePtr<IBinaryDataValue> create_binary_data_val(const char16_t* hex) {
  const auto ascii_digit = [](char16_t unit) {
    // Units beyond the table count as no digit, which also keeps the index in range.
    return unit < kHexDigitValues.size() ? kHexDigitValues[unit] : kNotHexDigit;
  };
  const char16_t* at = hex;
  while (is_space(*at)) ++at;
  // Two digits to a byte at most; the text is the caller's, so its length may size the buffer.
  halvo::Vector<char> bytes(std::char_traits<char16_t>::length(at) / 2);
  size_t count = 0;
  for (;;) {
    const uint8_t high = ascii_digit(at[0]);
    // The terminator or another character that is no digit ends the data, and the pairs before it
    // are kept.
    if (high == kNotHexDigit) {
      // The digits of other scripts begin a pair that can't be read.
      if (*at < kHexDigitValues.size() || !is_xdigit(*at)) break;
      return nullptr;
    }
    // Reading one place ahead stays inside the text, because at[0] was a digit and so not the
    // terminator.
    const uint8_t low = ascii_digit(at[1]);
    // Half a byte makes the whole text invalid, so ABC gives null, as does a blank inside a pair.
    if (low == kNotHexDigit) return nullptr;
    bytes[count++] = static_cast<char>(high << 4 | low);
    at += 2;
    while (is_space(*at)) ++at;
  }
  // The buffer was sized for a text without blanks, so the number of pairs found counts here, not
  // its size.
  return create_binary_data_val(bytes.data(), count);
}

// Uses the given file itself, from its current position on, whereas the overload for IFile copies
// the bytes.
InterfacePtr<IBinaryDataValue> create_binary_data_val_ex(IFileEx* file) {
  InterfacePtr<BinaryDataValue> value = make<BinaryDataValue>();
  value->wrap(file);
  return value;
}

}  // namespace vorn
