/*
 * Holds one script value in one of two forms: as a live object in kept_, or as packed bytes in a
 * temporary file in data_. A value that can change is packed at once, so that later changes to the
 * original don't reach the storage; any other value is kept as it is and packed only when the
 * storage is written out. getValue goes the other way: it unpacks the bytes and, if the result
 * can't change, keeps it and drops the bytes. ValueStorageType holds a client flag that closes the
 * constructors and the script method.
 */
#include <algorithm>
#include <optional>
#include <utility>

#include <vorn/base/io/failures.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/temp_file.h>
#include <vorn/objects/value_storage.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>

namespace vorn {
namespace {

/// Stored data stays in memory up to this size.
constexpr uint64_t kMemoryLimit = 0x1000000;
/// Data that begins with this many zero bytes, or fewer if that is all, stands for Undefined.
constexpr size_t kProbedBytes = 128;

// From this compatibility version on, setValue and write pack with a guard, which refuses a value
// that can't be stored.
constexpr int32_t kSerializeGuardVersion = 80305;
// For a client, Get returns false below this version and throws a message from it on.
constexpr int32_t kClientRefusalVersion = 80307;

constexpr Term kValueTerm{u"Value", u"Значение"};
constexpr Term kCompressionTerm{u"DataCompressionAlgorithm", u"АлгоритмСжатияДанных"};

/// Whether a value must be stored to be kept from changing.
bool is_mutable(IValue& value) {
  IType* type = value.getIType();
  // A value without a type, or with a type code other than Object, counts as unchanging and its
  // type is not asked further.
  return type && type->getTypeCode() == TypeCode::Object && type->isValueMutable();
}

/// Writes `value` into `target` through the packed storage, with or without a guard against unstorable values.
void store(const GenericValue& value, IFile* target, IFileFilter* compression, ISerializeErrorHandler* guard) {
  const auto writer = create_instance<IPackedOutPersistenceStorage>(kPackedOutPersistenceStorageClsid);
  if (!writer) throw_illegal_state();
  writer->open(target, compression);
  {
    // Held only for its lifetime: the guard exists while the value is serialized and is gone
    // before the writer closes.
    const InterfacePtr<IUnknown> guarded = guard ? create_serialize_guard(guard) : nullptr;
    value.serialize(writer.get());
  }
  writer->close();
}

class ValueStorage final : public ScriptObject<ValueStorage, IPersistentObject, ISerializeErrorHandler, IValueStorage> {
 public:
  static const TypeTable kType;

  Value getValue(IFileFactory* files) override {
    if (kept_) return Value(kept_.get());
    // Neither form is set in a storage that was never filled; it reads as Undefined.
    if (!data_) return keepUndefined();
    const uint64_t size = data_->seek(0, SeekOrigin::End);
    data_->seek(0, SeekOrigin::Begin);
    char head[kProbedBytes];
    const size_t probed = read_fully(data_.get(), head, kProbedBytes);
    // The probe moved the position, and the reader must start at the first byte.
    data_->seek(0, SeekOrigin::Begin);
    if (size == 0 || std::all_of(head, head + probed, [](char byte) { return byte == 0; })) return keepUndefined();

    const auto reader = create_instance<IPackedInPersistenceStorage>(kPackedInPersistenceStorageClsid);
    if (!reader) throw_illegal_state();
    reader->open(compression_, data_.get(), files);
    Value value;
    GenericValue::deserialize(reader.get(), value);
    // An unchanging value can be handed to every later caller, so it replaces the bytes. A
    // changeable one is unpacked anew on each call, so that no caller sees another's changes.
    if (!is_mutable(*value._getIValue())) {
      kept_ = value._getIValue();
      data_.reset();
    }
    return value;
  }

  void setValue(const GenericValue& value, IFileFilter* compression) override {
    const InterfacePtr<IValue> given = value.getIValue();
    if (!is_mutable(*given)) {
      data_.reset();
      kept_ = given;
      // Nothing is packed yet; the filter waits for writeInto, which packs the kept value.
      compression_ = InterfacePtr<IFileFilter>(compression);
      return;
    }
    // Nothing changes until the new data is complete.
    InterfacePtr<IFileEx> data = create_temp_file(kMemoryLimit);
    store(value, data.get(), compression, guardFromThisVersion());
    kept_.reset();
    compression_ = InterfacePtr<IFileFilter>(compression);
    data_ = std::move(data);
  }

  // Overwrites the target from its start, then cuts it where the writing ended, so that longer old
  // contents leave no tail: 40 bytes written over 100 leave 40.
  uint64_t writeData(IFileEx* target) override {
    target->seek(0, SeekOrigin::Begin);
    writeInto(target, nullptr);
    return target->setEOF();
  }

  // Takes the bytes as they are; whether they unpack shows only at the next getValue.
  uint64_t readData(IFileEx* source) override {
    kept_.reset();
    compression_.reset();
    data_ = create_temp_file(kMemoryLimit);
    source->seek(0, SeekOrigin::Begin);
    copy_file(data_.get(), source);
    return data_->setEOF();
  }

  /// Refuses a value that can't be stored, so that the storage keeps what it had.
  void onSerializeError(IValue* /*value*/) override {
    throw CtorException(load_own_wstring("IDS_VS_UNSERIALIZABLE_VALUE"));
  }

  const GUID& clsid() override { return kValueStorageValueClsid; }
  void write(IOutPersistenceStorage* storage) override {
    writeInto(storage->binaryPartFile().get(), guardFromThisVersion());
  }
  // Fills a new file before it touches the members, so that a copy that throws leaves the storage
  // as it was.
  void read(IInPersistenceStorage* storage) override {
    InterfacePtr<IFileEx> data = create_temp_file(kMemoryLimit);
    copy_file(data.get(), storage->binaryPartFile().get());
    data->seek(0, SeekOrigin::Begin);
    kept_.reset();
    data_ = std::move(data);
  }

 private:
  // The script constructor. An omitted algorithm becomes a null filter, and a refusal by
  // onSerializeError leaves through here, so the script gets no storage at all.
  static InterfacePtr<IValue> build(const GenericValue& value, const std::optional<Object<IFileFilter>>& compression) {
    InterfacePtr<ValueStorage> storage = make<ValueStorage>();
    storage->setValue(value, compression ? compression->get() : nullptr);
    return storage;
  }

  bool get(GenericValue* result, Arguments& /*args*/) {
    // The client flag belongs to the type, so one setting governs the storages that share it.
    if (const auto type = query<IValueStorageType>(getIType()); type && type->isClientMode()) {
      if (compatibility_version() < kClientRefusalVersion) return false;
      throw ContextException(load_own_wstring("IDS_METHODNOTAVAILABLEONCLIENT"));
    }
    const LSEHelper scope;
    try {
      // Unpacked even when no result is wanted, so that unreadable data still raises its error.
      const Value value = getValue(nullptr);
      if (result) result->assign(value);
    } catch (const ListStreamException& error) {
      // The script gets a ContextException without text of its own, which carries the original
      // error object.
      throw ContextException(WString(), error.object().get());
    } catch (const FileException& error) {
      throw ContextException(WString(), error.object().get());
    }
    return true;
  }

  // Settles the storage on Undefined: later reads stop at kept_ without probing again, and later
  // writes pack a real Undefined in place of the zero bytes.
  Value keepUndefined() {
    data_.reset();
    kept_ = create_undefined_value();
    return Value();
  }

  // The storage is its own error handler. Version 80304 gives null, which makes store run without
  // a guard; 80305 gives this object.
  ISerializeErrorHandler* guardFromThisVersion() {
    return compatibility_version() >= kSerializeGuardVersion ? this : nullptr;
  }

  /// The stored data, or the kept value stored now.
  void writeInto(IFile* target, ISerializeErrorHandler* guard) {
    // Packed bytes are copied unchanged, so neither the filter nor the guard plays a part here.
    if (data_) {
      data_->seek(0, SeekOrigin::Begin);
      copy_file(target, data_.get());
      return;
    }
    if (!kept_) kept_ = create_undefined_value();
    store(Value(kept_.get()), target, compression_.get(), guard);
  }

  // At most one of data_ and kept_ stays set after a call; whoever sets one must reset the other,
  // since getValue prefers kept_ and writeInto prefers data_.
  InterfacePtr<IFileEx> data_;
  InterfacePtr<IFileFilter> compression_;
  InterfacePtr<IValue> kept_;
};

/// Knows whether scripts run as a client, where they may neither make storages nor read them.
class ValueStorageType final : public ScriptTypeWith<ValueStorageType, IValueStorageType> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  void setClientMode(bool on) override { clientMode_ = on; }
  bool isClientMode() override { return clientMode_; }

  bool hasCtor(uint32_t count) override { return !clientMode_ && TableType::hasCtor(count); }
  // Hides the methods from look-up by count; get checks the flag itself as well.
  int32_t getNMethods() override { return clientMode_ ? 0 : TableType::getNMethods(); }

  InterfacePtr<IValue> ctor(Arguments& args) override { return clientMode_ ? createIValue() : TableType::ctor(args); }

 private:
  bool clientMode_ = false;
};

// Initialized at compile time, so the table is ready before any object built at start-up, such as
// the class below, uses it.
constinit const TypeTable ValueStorage::kType{
    .name = {u"ValueStorage", u"ХранилищеЗначения"},
    .id = kValueStorageTypeId,
    .instanceId = kValueStorageValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUESTORAGE",
    .isMutable = false,
    .constructors = {{constructor<&ValueStorage::build>, {required(kValueTerm), optional(kCompressionTerm)}}},
    .methods = {{{u"Get", u"Получить"}, function<&ValueStorage::get>}},
};

const ScriptClass<ValueStorage, ValueStorageType> kValueStorageClass;

}  // namespace
}  // namespace vorn
