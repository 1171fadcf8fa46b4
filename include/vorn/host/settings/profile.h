#pragma once

#include <cstdint>
#include <utility>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>
#include <vorn/errors/exception.h>

// Settings profiles: a tree of folders holding named values, read from and written to profile sources.
//
//     constexpr GUID kMySettings = "02cfe269-a350-4771-a42e-dff9ff46abfc"_guid;  // the program's source of settings
//     InterfacePtr<IProfile> profile = open_specific_profile(file, kMySettings);
//     profile->setValue(u"Window/Width", kMySettings, Value(640));
//     int32_t width = 0;
//     profile->readValue(u"window/width", width);
//
// A path is a text of names separated by '/': every name but the last is a folder, walked from the folder that the
// operation acts on. There is no escaping and no "." or "..": "a//b" walks a folder with an empty name, and "a/" names
// "a". Names match in any letter case and keep the letters that they were made with.

namespace vorn {

class Date;
class GenericValue;
class Numeric;
class Value;

/// The source ID of settings that belong to no source.
inline constexpr GUID kProfileSrcNull{};

/// One folder of a profile. A view of a folder that has left the tree is dead: every operation does nothing and
/// answers false, 0, an empty text or null.
///
/// Values are copied in and out, so that neither side sees the other's changes to an object. Out of range indexes
/// answer as a dead view does.
struct VORN_API IProfileFolder : IUnknown {
  static constexpr GUID kIid = "154ef4a0-5965-11d4-9418-008048da11f9"_guid;

  /// Empty for the root.
  virtual WString getName() = 0;

  /// Stores a default that isn't written unless `sourceId` is kProfileSrcNull: only into an entry that this call makes
  /// or one that holds an earlier default. An entry made for a name deleted earlier is a change, to be written, and
  /// holds the Undefined value.
  virtual void setDefault(const WString& path, const GUID& sourceId, const GenericValue& value) = 0;
  /// Stores the value, to be written at the next save to the source of `sourceId`.
  virtual void setValue(const WString& path, const GUID& sourceId, const GenericValue& value) = 0;

  /// False, leaving `out` alone, when there is no such value or it has no such view. Integers are the value's whole
  /// part, cut toward zero and reduced to the width of `out`. The text form is true for every value.
  virtual bool readValue(const WString& path, int32_t& out) = 0;
  virtual bool readValue(const WString& path, uint32_t& out) = 0;
  virtual bool readValue(const WString& path, int16_t& out) = 0;
  virtual bool readValue(const WString& path, uint16_t& out) = 0;
  virtual bool readValue(const WString& path, bool& out) = 0;
  virtual bool readValue(const WString& path, Date& out) = 0;
  virtual bool readValue(const WString& path, Numeric& out) = 0;
  virtual bool readValue(const WString& path, WString& out) = 0;
  virtual bool readValue(const WString& path, GenericValue& out) = 0;

  /// Stores the value only where one exists already; false otherwise.
  virtual bool updateValue(const WString& path, const GenericValue& value) = 0;
  /// A deleted value stays deleted when the profile is saved, whatever the source holds.
  virtual void deleteValue(const WString& path) = 0;

  /// Values are in the order in which they were made.
  virtual uint32_t getValueCount() = 0;
  /// The integer forms give 0 for a value that is no number; the others answer true whatever the view answers.
  virtual void readValueAt(uint32_t index, int32_t& out) = 0;
  virtual void readValueAt(uint32_t index, uint32_t& out) = 0;
  virtual void readValueAt(uint32_t index, int16_t& out) = 0;
  virtual void readValueAt(uint32_t index, uint16_t& out) = 0;
  virtual bool readValueAt(uint32_t index, bool& out) = 0;
  virtual bool readValueAt(uint32_t index, Date& out) = 0;
  virtual bool readValueAt(uint32_t index, Numeric& out) = 0;
  virtual bool readValueAt(uint32_t index, WString& out) = 0;
  virtual bool readValueAt(uint32_t index, GenericValue& out) = 0;
  virtual bool getValueNameAt(uint32_t index, WString& out) = 0;
  /// A default stays a default.
  virtual bool setValueAt(uint32_t index, const GenericValue& value) = 0;
  virtual bool deleteValueAt(uint32_t index) = 0;

  /// Makes the folders of the whole path that are missing; they are not written until they hold something.
  virtual void createFolder(const WString& path, const GUID& sourceId) = 0;
  /// A view of the folder, or null. The empty path gives this folder.
  virtual InterfacePtr<IProfileFolder> getFolder(const WString& path) = 0;
  /// What the folder held stays deleted when the profile is saved; a folder made again under its name holds only what
  /// is put in it since.
  virtual void deleteFolder(const WString& path) = 0;
  virtual uint32_t getFolderCount() = 0;
  virtual InterfacePtr<IProfileFolder> getFolderAt(uint32_t index) = 0;
  /// As deleteFolder(), but leaves the states of this folder and its parents alone.
  virtual bool deleteFolderAt(uint32_t index) = 0;
};

struct IProfileSrc;

/// A profile: its root folder, and the sources that it is read from and written to.
///
/// The folder operations of the process settings profile may be called from any thread; those of other profiles, and
/// the operations below of every profile, by one thread at a time.
struct VORN_API IProfile : IProfileFolder {
  using Base = IProfileFolder;
  static constexpr GUID kIid = "57358488-bf08-4c25-afd4-374051d5febd"_guid;

  /// Attaches `source` under `sourceId`; a null source detaches the ID. A source may be attached under several IDs.
  virtual void init(IProfileSrc* source, const GUID& sourceId) = 0;
  /// What was read from the source stays in the tree.
  virtual void detachSource(const GUID& sourceId) = 0;
  /// Reads every source into the tree, once until unload().
  virtual void load() = 0;
  /// Reads each source again, merges it into the tree and writes the tree's share of it back, so that several writers
  /// may share one source. Changes made here win; values that another writer removed go unless they changed here. A
  /// save that meets another process's waits for it, a few seconds at most; one that fails keeps the changes for the
  /// next.
  virtual void save() = 0;
  /// Saves a loaded profile and empties its tree. A loaded profile does this when it is destroyed; a failure then goes
  /// to the technological log.
  virtual void unload() = 0;
  /// Names the source IDs that relocateSources() moves for `key` (matched exactly).
  virtual void registerSourceKey(const WString& key, const GUID& sourceId) = 0;
  /// Moves the sources of `key` to the location that the text of `value` gives their placeholders, and reads them
  /// again from there.
  virtual void relocateSources(const WString& key, const Value& value) = 0;
};

/// Thrown by profile sources. The reason goes to the technological log; the exception tells it too when a file that is
/// there can't be read, such as a folder, a pipe or a file that its user may not read: it names the file and what is
/// wrong with it. Otherwise it has no text of its own.
class VORN_API ProfileSrcException : public ExceptionOf<ProfileSrcException> {
 public:
  static constexpr GUID kClsid = "055964f0-7390-43d9-8520-3852dfe00c27"_guid;
  using ExceptionOf::ExceptionOf;
};

/// A place where a profile keeps its tree, read and written in sequence. Reading goes:
///
///     openRead(); beginValues(); while (getValue(name, value)) ...; beginSubFolders();
///     while (getSubFolder(name)) { the same for the child, or nothing to skip it } commit();
///
/// and writing: openWrite(); putValue() for each value; removeValue() for each deleted name; putSubFolder(), the
/// child, endSubFolder() for each folder; removeSubFolder() for each deleted folder; commit(). The reading operations
/// need the read mode and the writing ones the write mode, else they throw ProfileSrcException.
///
/// The file source writes only what it can read back: an empty name throws IllegalArgumentException, and a folder
/// deeper than kMaxStoredValueDepth, or an endSubFolder() with no folder begun, IllegalStateException. commit() ends
/// the folders left open.
struct VORN_API IProfileSrc : IUnknown {
  static constexpr GUID kIid = "9cd0ca00-5bc0-11d4-9418-008048da11f9"_guid;

  /// Both are ignored while the source is open.
  virtual void setPath(const WString& path) = 0;
  /// Read when neither the path nor its temporary twin exists.
  virtual void setDefaultPath(const WString& path) = 0;
  /// Closes the source in whatever mode; an unfinished write leaves the stored tree untouched.
  virtual void reset() = 0;
  /// A source without data reads as an empty tree.
  virtual void openRead() = 0;
  virtual void openWrite() = 0;
  /// Ends a read, or makes what was written the source's data.
  virtual void commit() = 0;
  virtual void beginValues() = 0;
  /// False after the last value of the folder.
  virtual bool getValue(WString& name, GenericValue& value) = 0;
  /// `changed` is true for a value that is not as it was read.
  virtual void putValue(const WString& name, const GenericValue& value, bool changed) = 0;
  virtual void removeValue(const WString& name) = 0;
  virtual void beginSubFolders() = 0;
  /// Enters the next folder; false after the last. Its contents follow, and the next call skips what is left of them.
  virtual bool getSubFolder(WString& name) = 0;
  virtual void putSubFolder(const WString& name) = 0;
  virtual void endSubFolder() = 0;
  virtual void removeSubFolder(const WString& name) = 0;
  /// Removes the data at the current location.
  virtual void removeFile() = 0;
  /// Makes the data an empty tree, whatever it holds: also data that changed since it was read, or that couldn't be.
  virtual void writeEmpty() = 0;
};

/// A stretch of a source's path, in UTF-16 units, that IProfileSrcPath::substitute() replaces.
struct ProfilePathRange {
  uint32_t offset = 0;  ///< kNoProfilePathRange for a range that is left out.
  uint32_t length = 0;
};

inline constexpr uint32_t kNoProfilePathRange = 0xFFFFFFFF;

/// A source whose location is a path with placeholders.
struct VORN_API IProfileSrcPath : IUnknown {
  static constexpr GUID kIid = "1bfaf9f1-62d3-46c0-8e23-c06cc6faf123"_guid;

  virtual void url(URL& out) = 0;
  virtual void setPlaceholders(const halvo::Vector<ProfilePathRange>& ranges) = 0;
  /// Replaces each range of the path by `text`, in order, each on the result of the ones before; a range that ends
  /// past the result is skipped. Then closes the source.
  virtual void substitute(const WString& text) = 0;
};

/// A profile object of its own, not loaded, with no sources. It doesn't serialise access.
inline constexpr GUID kProfileBaseClsid = "fe21e2ad-66fa-494f-a751-b359801a68b6"_guid;
/// The process settings profile, the process's IProfile service.
inline constexpr GUID kProcessProfileClsid = "154ef4a1-5965-11d4-9418-008048da11f9"_guid;
/// Keeps a tree in one file: see docs/formats/profile.md.
inline constexpr GUID kFileProfileSrcClsid = "9cd0ca02-5bc0-11d4-9418-008048da11f9"_guid;

/// A loaded profile kept in the file `url`, attached under `sourceId`. Folders of the path that are missing are made
/// for their owner alone, as the file is (0700 and 0600); an existing file keeps its permissions. Releasing the profile
/// saves it. Throws FileException and ProfileSrcException, also for a file that is no regular file, such as a folder or
/// a pipe.
VORN_API InterfacePtr<IProfile> open_specific_profile(const URL& url, const GUID& sourceId);

/// Keys of the process settings profile.
VORN_API extern const char16_t* const kPropDirBin;
VORN_API extern const char16_t* const kPropDirConf;
VORN_API extern const char16_t* const kPropDirConfAdditional;
VORN_API extern const char16_t* const kPropDirConfCommon;
VORN_API extern const char16_t* const kPropConfFileName;
VORN_API extern const char16_t* const kPropIsHiddenMode;
VORN_API extern const char16_t* const kPropDatabaseLastConnectionString;
VORN_API extern const char16_t* const kPropDisableUnrecoverableErrorMessage;
VORN_API extern const char16_t* const kLocalDatabaseUserProfileDir;

}  // namespace vorn
