#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/interfaces.h>

// The script type BinaryData, its read-only views, and the outside components that carry out its script methods.

namespace vorn {

struct IReader;
struct IRWMutex;
struct IContext_;

/// The owner of a file that read-only views share: it remembers which of them, or itself, last moved the file's
/// position. Both operations are called with the owner's lock held.
struct VORN_API IFilePositionOwner : IUnknown {
  static constexpr GUID kIid = "b3d9f4f3-d8f3-4df3-b34a-ddc671e35a6b"_guid;

  /// Null while nobody has moved the file from where its owner keeps it.
  virtual const void* positionHolder() = 0;
  virtual void setPositionHolder(const void* holder) = 0;
};

/// A view of `length` bytes of `file` from `start`, for an owner that lends its file. The view keeps the owner and the
/// file, and takes `lock`, which the owner keeps alive, for each operation.
VORN_API InterfacePtr<IFileEx> create_read_only_file_ex(IFilePositionOwner* owner, IRWMutex* lock, IFileEx* file,
                                                        uint64_t start, uint64_t length);

/// A copy of the file's bytes from its position to its end.
VORN_API InterfacePtr<IBinaryDataValue> create_binary_data_val(IFile* file);
/// A copy of the bytes of the file that the URL names. Raises what opening it raises.
VORN_API InterfacePtr<IBinaryDataValue> create_binary_data_val(const URL& url);
/// The bytes of base64 text; null when the text isn't valid base64.
VORN_API InterfacePtr<IBinaryDataValue> create_binary_data_val(IReader* base64);
/// The bytes of hexadecimal pairs, each pair followed by any white space, up to the first character that is no digit;
/// null when a pair breaks off or has a digit outside ASCII.
VORN_API InterfacePtr<IBinaryDataValue> create_binary_data_val(const char16_t* hex);
/// A value over the file from its position to its end, which copies nothing. The file must not change afterwards.
VORN_API InterfacePtr<IBinaryDataValue> create_binary_data_val_ex(IFileEx* file);

inline constexpr GUID kBinaryDataMethodsClsid = "38c75ca1-70d4-4752-ae21-583b7d4e0463"_guid;
inline constexpr GUID kBinaryDataAsyncMethodsClsid = "e8fdd4c9-7006-4737-a1c4-7c17cf67cd94"_guid;
/// The file class of values whose data file stores itself.
inline constexpr GUID kBinaryPartFileClsid = "e328518b-3ef8-4869-834f-a65a35e13aa2"_guid;

/// What the script methods Write and OpenStreamForRead do, and what pictures ask of stream arguments.
struct VORN_API IBinaryDataMethods : IUnknown {
  static constexpr GUID kIid = "a7edb228-c98a-46e1-abdc-dc071bec4763"_guid;

  /// Writes the bytes to the file named by, or to the stream that is, the first argument.
  virtual void write(IBinaryDataValue* value, Arguments& args) = 0;
  /// Sets a readable stream value into `result`.
  virtual void openStreamForRead(GenericValue* result, IBinaryDataValue* value) = 0;
  /// The file behind the stream argument at `index`; null when the argument is no stream.
  virtual InterfacePtr<IFile> stream(GenericValue* result, Arguments& args, size_t index) = 0;
};

/// What the script methods BeginWrite and WriteAsync do, in the background.
struct VORN_API IBinaryDataAsyncMethods : IUnknown {
  static constexpr GUID kIid = "286cf846-75e9-42b7-a2b8-873d1997cda6"_guid;

  /// Reports to the notify description of the first argument.
  virtual void beginWrite(IContext_* value, int32_t reserved, Arguments& args) = 0;
  /// Sets a promise into `result`.
  virtual void writeAsync(IContext_* value, int32_t reserved, GenericValue* result, Arguments& args) = 0;
};

}  // namespace vorn
