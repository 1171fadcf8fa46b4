/*
 * Answers status queries from a snapshot of one disk entry, which describe() takes, so that the
 * getters don't go back to the system. One derived class walks a folder against a mask, the other
 * stands for a single URL; each supplies the entry's URL, and the walker also says when there is
 * no current entry. init() has to succeed before anything else is called, and the factory
 * functions at the end return null where it doesn't. Changes of attributes and times go to the
 * system and into the snapshot alike.
 */
#include "files/disk/disk_status.h"

#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_times.h>
#include <vorn/url/scheme.h>

#include "files/disk/local_path.h"
#include "platform/files/file_system.h"
#include "url/separators.h"

namespace vorn {
namespace {

using platform::FileStatus;
using platform::FileTime;
using platform::Links;

/// The two directions of one way to read a file's times as dates.
struct TimeBasis {
  Date (*toDate)(uint64_t);
  // False for a date that no file time can express, such as one before 1601.
  bool (*toFileTime)(const Date&, uint64_t&);
};

constexpr TimeBasis kUniversal{filetime_to_date, date_to_filetime};
// Applies today's offset from UTC to each time, while kZone asks the system's time zone about the
// time itself. Where winter is UTC+1 and summer UTC+2, a file time of 12:00 UTC in January, read
// in July, is 14:00 here and 13:00 by kZone.
constexpr TimeBasis kLocal{filetime_to_local_date, local_date_to_filetime};
constexpr TimeBasis kZone{filetime_to_zone_date, zone_date_to_filetime};

/// Everything but how the entry is found and named.
class DiskStatus : public Implements<DiskStatus, IFileStat, IFileStatMatch, IFileStatTimes, IFileStatPosix> {
 public:
  virtual ~DiskStatus() = default;

  URL url() final {
    check();
    return entryURL();
  }
  // Compares without check(), so it still answers for the last entry once a walk has ended, where
  // url() throws.
  bool describes(const URL& url) final { return entryURL().equal(url); }
  uint64_t size() final { return entry().status.size; }

  uint32_t attributes() final { return entry().attributes; }
  bool setAttributes(uint32_t attributes) final {
    // Bits beyond these four are dropped. The snapshot changes before the system is asked, so it
    // holds the new attributes even if the call then returns false. Only the read-only bit reaches
    // the disk; the others last until the next entry is described.
    entry().attributes = attributes & (kAttributeReadOnly | kAttributeFolder | kAttributeHidden | kAttributeSystem);
    return platform::set_read_only(entry_.path, (attributes & kAttributeReadOnly) != 0) == 0;
  }

  // Derived from the attributes alone: a read-only folder gives kModeFolder and kModeReadable
  // without kModeWritable.
  uint32_t mode() final {
    const uint32_t shown = attributes();
    return ((shown & kAttributeFolder) != 0 ? kModeFolder : kModeFile) | kModeReadable |
           ((shown & kAttributeReadOnly) != 0 ? 0 : kModeWritable);
  }
  bool setMode(uint32_t mode) final {
    // Only the writable bit of `mode` counts. The other attributes are passed along because
    // setAttributes() replaces the whole set.
    return setAttributes((attributes() & ~kAttributeReadOnly) | ((mode & kModeWritable) != 0 ? 0 : kAttributeReadOnly));
  }

  Date creationTime() final { return kZone.toDate(entry().status.created); }
  Date creationTimeUTC() final { return kUniversal.toDate(entry().status.created); }
  Date creationTimeLocal() final { return kLocal.toDate(entry().status.created); }
  // No date is accepted here, but a walk that has ended still throws rather than returning false.
  bool setCreationTime(const Date&) final {
    check();
    return false;
  }
  bool setCreationTimeUTC(const Date& time) final { return setCreationTime(time); }
  bool setCreationTimeLocal(const Date& time) final { return setCreationTime(time); }

  Date modificationTime() final { return kZone.toDate(entry().status.modified); }
  Date modificationTimeUTC() final { return kUniversal.toDate(entry().status.modified); }
  Date modificationTimeLocal() final { return kLocal.toDate(entry().status.modified); }
  bool setModificationTime(const Date& time) final { return setTime(&FileStatus::modified, kZone, time); }
  bool setModificationTimeUTC(const Date& time) final { return setTime(&FileStatus::modified, kUniversal, time); }
  bool setModificationTimeLocal(const Date& time) final { return setTime(&FileStatus::modified, kLocal, time); }

  // The basis depends on the derived class: FileStat reads and sets this time by kLocal, FileStat2
  // by kZone.
  Date accessTime() final { return accessBasis_.toDate(entry().status.accessed); }
  bool setAccessTime(const Date& time) final { return setTime(&FileStatus::accessed, accessBasis_, time); }

 protected:
  // Only a reference is kept, so the basis must outlive the object, as the constants above do.
  explicit DiskStatus(const TimeBasis& accessBasis) : accessBasis_(accessBasis) {}

  /// Makes `path` the current entry if it exists.
  bool describe(std::string path) {
    FileStatus status;
    // The second attempt describes the link itself when its target can't be reached, so a dangling
    // link still counts as found.
    if (platform::file_status(path, Links::Follow, status) != 0 &&
        platform::file_status(path, Links::Keep, status) != 0) {
      return false;
    }
    const uint32_t attributes =
        (status.readOnly ? kAttributeReadOnly : 0) | (status.kind == platform::FileKind::Folder ? kAttributeFolder : 0);
    // Replaced only after the status has been read, so a failed call leaves the previous entry in
    // place.
    entry_ = {std::move(path), status, attributes};
    return true;
  }

  const std::string& entryPath() const noexcept { return entry_.path; }

 private:
  struct Entry {
    std::string path;
    FileStatus status;
    uint32_t attributes = 0;
  };

  virtual URL entryURL() const = 0;
  /// Throws unless there is a current entry.
  virtual void check() const {}

  Entry& entry() {
    check();
    return entry_;
  }

  // `which` selects both the time handed to the system and the field of the snapshot to update.
  // The other time is passed as nullopt.
  bool setTime(FileTime FileStatus::*which, const TimeBasis& basis, const Date& date) {
    check();
    FileTime time = 0;
    if (!basis.toFileTime(date, time)) return false;
    const auto valueFor = [&](FileTime FileStatus::*field) {
      return field == which ? std::optional(time) : std::nullopt;
    };
    if (platform::set_file_times(entry_.path, valueFor(&FileStatus::accessed), valueFor(&FileStatus::modified)) != 0) {
      return false;
    }
    // Updated only after the system has accepted the time, so a failure leaves the old one
    // showing.
    entry_.status.*which = time;
    return true;
  }

  const TimeBasis& accessBasis_;
  Entry entry_;
};

/// The entries of a folder that fit a mask, or the one that has a name.
class FileStat final : public DiskStatus {
 public:
  FileStat() : DiskStatus(kLocal) {}

  /// False if nothing is found.
  bool init(std::u16string_view path) {
    // Without a separator find_last_of() gives npos, and adding one wraps to 0, so the whole path
    // is the name. "/a/b*.txt" gives 3: folder "/a/" and mask "b*.txt".
    const size_t nameStart = path.find_last_of(kSeparators) + 1;
    std::optional<std::string> native = native_path(path);
    if (!native || nameStart == path.size()) return false;
    folderURL_ = URL(kFileScheme, path.substr(0, nameStart));
    folderPath_ = native->substr(0, native->rfind('/') + 1);
    mask_ = WString(path.substr(nameStart));
    if (!has_wildcards(mask_)) return describe(std::move(*native));
    // An empty folder path means the current folder, which must be opened as ".". folderPath_
    // itself stays empty, so that the entries keep their bare relative names.
    return folder_.open(folderPath_.empty() ? "." : folderPath_) == 0 && next();
  }

  bool next() override {
    check();
    while (const std::optional<std::string> name = folder_.next()) {
      // An entry that disappears between the listing and describe() is skipped like one that
      // doesn't fit.
      if (matches_mask(*name, mask_) && describe(folderPath_ + *name)) return true;
    }
    folder_.close();
    // From here on check() throws, and so does another call of next(): the end is reported by
    // false just once.
    ended_ = true;
    return false;
  }

 private:
  URL entryURL() const override {
    // Every entry's path starts with folderPath_, so cutting that length off leaves the raw name:
    // "/a/b1.txt" in "/a/" gives "b1.txt".
    return entry_url(folderURL_, std::string_view(entryPath()).substr(folderPath_.size()));
  }

  void check() const override {
    if (ended_) throw_unexpected_call(folderURL_, u"FileStat::check");
  }

  URL folderURL_;
  std::string folderPath_;
  WString mask_;
  platform::Folder folder_;
  bool ended_ = false;
};

/// One file or folder. It is handed out only when that was found, so there is nothing to check.
class FileStat2 final : public DiskStatus {
 public:
  explicit FileStat2(URL url) : DiskStatus(kZone), url_(std::move(url)) {}

  bool init() {
    std::optional<std::string> native = native_path(url_.span(URL::Volume, URL::Extension));
    return native && describe(std::move(*native));
  }

  // There is never a second entry, and the one found stays current after this call.
  bool next() override { return false; }

 private:
  URL entryURL() const override { return url_; }

  URL url_;
};

}  // namespace

InterfacePtr<IFileStat> create_file_stat(const URL& url, const char16_t* mask) {
  WString path = url.fullPathName();
  if (mask && *mask != 0) {
    if (!ends_with_separator(path)) path += u'/';
    path += mask;
  }
  InterfacePtr<FileStat> status = make<FileStat>();
  if (!status->init(path)) return nullptr;
  return status;
}

InterfacePtr<IFileStat> create_single_file_stat(const URL& url) {
  InterfacePtr<FileStat2> status = make<FileStat2>(url);
  if (!status->init()) return nullptr;
  return status;
}

}  // namespace vorn
