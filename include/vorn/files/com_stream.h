#pragma once

#include <cstddef>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>

// COM's byte streams, under their published names.

namespace vorn {

inline constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001);
inline constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005);
inline constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x8003001D);
inline constexpr HRESULT STG_E_LOCKVIOLATION = static_cast<HRESULT>(0x80030021);

enum STREAM_SEEK : uint32_t { STREAM_SEEK_SET = 0, STREAM_SEEK_CUR = 1, STREAM_SEEK_END = 2 };
enum STATFLAG : uint32_t { STATFLAG_DEFAULT = 0, STATFLAG_NONAME = 1 };
enum LOCKTYPE : uint32_t { LOCK_WRITE = 1, LOCK_EXCLUSIVE = 2, LOCK_ONLYONCE = 4 };
enum STGTY : uint32_t { STGTY_STREAM = 2 };

/// Memory that one side of a COM call allocates and the other frees. Null when it is lacking.
[[nodiscard]] VORN_API void* CoTaskMemAlloc(size_t size) noexcept;
/// Accepts null.
VORN_API void CoTaskMemFree(void* block) noexcept;

/// The times count units of 100 ns since 1601-01-01, in universal time.
struct STATSTG {
  char16_t* pwcsName;  ///< The caller frees it with CoTaskMemFree.
  uint32_t type;
  uint64_t cbSize;
  uint64_t mtime;
  uint64_t ctime;
  uint64_t atime;
  uint32_t grfMode;
  uint32_t grfLocksSupported;
  GUID clsid;
  uint32_t grfStateBits;
  uint32_t reserved;
};

/// Here and in IStream, a pointer that receives a count or a position may be null.
struct ISequentialStream : IUnknown {
  static constexpr GUID kIid = "0c733a30-2a1c-11ce-ade5-00aa0044773d"_guid;

  virtual HRESULT Read(void* buffer, uint32_t count, uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) = 0;
};

struct IStream : ISequentialStream {
  using Base = ISequentialStream;
  static constexpr GUID kIid = "0000000c-0000-0000-c000-000000000046"_guid;

  virtual HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) = 0;
  virtual HRESULT SetSize(uint64_t size) = 0;
  virtual HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) = 0;
  virtual HRESULT Commit(uint32_t flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t lockType) = 0;
  virtual HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t lockType) = 0;
  virtual HRESULT Stat(STATSTG* status, uint32_t flag) = 0;
  virtual HRESULT Clone(IStream** stream) = 0;
};

}  // namespace vorn
