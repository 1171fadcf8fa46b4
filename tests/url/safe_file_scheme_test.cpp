/*
 * Drives the sfile scheme, which maps the alias paths of a profile to folders on disk and refuses
 * an operation whose permission the alias does not grant. A fake profile supplies the aliases and
 * the macro values, ISFileAliases resolves paths and expands macros, and the file system calls and
 * url_from_alias are the ways in. Refusals are told apart by their message id, and where the disk
 * must stay as it was, listings taken before and after are compared. A second fixture adds
 * symbolic links that lead out of an alias or stay inside it.
 */
#include <filesystem>
#include <functional>
#include <vector>

#include <vorn/calendar/date.h>
#include <vorn/errors/tech_log.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "support/disk_test.h"
#include "support/files.h"
#include "support/security_profile.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::fails_with;

/// The descriptions of the reports that the tech log has had.
std::vector<WString>& reports() {
  // A local static is built on first use, so a report can be stored whatever the order in which
  // globals are set up. The list outlives single tests, so a test that counts reports clears it
  // first.
  static std::vector<WString> descriptions;
  return descriptions;
}

class ReportLog final : public Implements<ReportLog, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString&) override { reports().push_back(exception.descr()); }
};

// No test creates a ReportLog. This entry and its category are what tie the class to the tech log.
const ClassEntry<ReportLog> kReportLogClass{"604354ac-92ac-46c7-83a3-9c76ef6b4946"_guid,
                                            {.categories = {ITechLogHandler::kIid}}};

// Keeps one file under each of two aliases and one, "secret", that no alias covers. The folders of
// the other two aliases do not exist at first, which the tests about creating and removing folders
// rely on.
class SafeFileSchemeTest : public test::DiskTest {
 protected:
  SafeFileSchemeTest() {
    put("ann/x.txt", "text");
    put("drop/old");
    put("secret", "secret");
  }

  static URL safe(std::u16string_view path) { return {u"sfile", path}; }
  static auto denied() { return fails_with(FileError::Failure, "IDS_FERR_SECPROFILE_ACCESS_DENIED"); }
  static auto readDenied() { return fails_with(FileError::Failure, "IDS_FERR_SECPROFILE_FILE_READ_DENIED"); }
  static auto writeDenied() { return fails_with(FileError::Failure, "IDS_FERR_SECPROFILE_FILE_WRITE_DENIED"); }

  const InterfacePtr<ISFileAliases> aliases = test::current_aliases();
  // The first flag grants reading, the second writing. Macros in the folder take their values from
  // the profile: %u is "ann", so /data is the folder ann, while %s gives tmp/7 and %c gives
  // all/4000000000.
  const InterfacePtr<test::FakeProfile> profile = test::attach_profile({
      {u"/data", path(u"%u"), true, false},
      {u"/drop/", path(u"drop"), false, true},
      {u"/temp", path(u"tmp/%s"), true, true},
      {u"/общие/все", path(u"all/%c"), true, true},
  });
};

TEST_F(SafeFileSchemeTest, WithoutAnActiveProfileThePathIsLocal) {
  const URL secret = url(u"secret", u"sfile");
  // While the profile is active the path of the file on disk is looked up among the aliases, and
  // none matches.
  EXPECT_THAT([&] { files.exists(secret); }, denied());
  profile->active = false;
  EXPECT_EQ(test::read_rest(files.openURL(secret, kOpenRead).get()), "secret");
  // Active again, so that only the missing profile can explain why the path is local in the checks
  // below.
  profile->active = true;
  aliases->setProfile(nullptr);
  EXPECT_EQ(files.findFile(secret)->url().content(), secret.content());
  EXPECT_EQ(url_from_alias(secret, true, true).content(), secret.content());
}

TEST_F(SafeFileSchemeTest, AnAliasMatchesWholeSegmentsInAnyCaseAndSpelling) {
  AliasRecord record;
  // The text differs from the alias /общие/все in case, in the kind of separator and by a doubled
  // separator.
  aliases->resolve(safe(u"\\ОБЩИЕ\\/Все/f"), record);
  EXPECT_TRUE(record.fileURL.equal(url(u"all/4000000000/f")));
  // The length is counted in the text as given, not in the alias: the alias has 10 characters, but
  // the extra separator before "Все" makes it 11 here. Cutting the text at 10 would leave a letter
  // of the alias in the rest.
  EXPECT_EQ(record.aliasLength, 11U);
  EXPECT_EQ(record.rootLength, path(u"all/4000000000").size());
  EXPECT_EQ(record.profile, profile->id());
  // "/database" begins with the letters of "/data" but goes on within the same segment, "/общие"
  // is only half of its alias, and "data/x" lacks the leading slash.
  for (const char16_t* outside : {u"/database/x", u"/dat", u"/общие", u"data/x", u""}) {
    EXPECT_THAT([&] { aliases->resolve(safe(outside), record); }, denied());
  }
}

TEST_F(SafeFileSchemeTest, AnAliasMayStandForTheRoot) {
  profile->entries = {{u"/", u"/", true, false}};
  const URL secret = url(u"secret", u"sfile");
  EXPECT_EQ(files.findFile(secret)->url().content(), secret.content());
}

TEST_F(SafeFileSchemeTest, EachOperationNeedsItsPermissions) {
  const URL readOnly = safe(u"/Data/x.txt");
  const URL writeOnly = safe(u"/drop/new");
  const Names before = tree();
  EXPECT_THAT([&] { files.openURL(readOnly, kOpenReadWrite); }, writeDenied());
  // The mode asks for reading as well as writing, so a write-only alias refuses it although the
  // old content would be cut off anyway.
  EXPECT_THAT([&] { files.openURL(writeOnly, kOpenReadWrite | kOpenTruncate); }, readDenied());
  EXPECT_THAT([&] { files.findFile(writeOnly); }, readDenied());
  EXPECT_THAT([&] { files.createDirectory(safe(u"/data/d")); }, writeDenied());
  EXPECT_THAT([&] { files.remove(readOnly); }, writeDenied());
  // A copy reads its source and writes its target, and each of these two lines lacks one of the
  // permissions.
  EXPECT_THAT([&] { files.copy(safe(u"/drop/old"), writeOnly); }, readDenied());
  EXPECT_THAT([&] { files.copy(readOnly, safe(u"/data/y")); }, writeDenied());
  // The target could be written and the source read; a move also takes the source away, and so
  // needs to write there.
  EXPECT_THAT([&] { files.move(readOnly, writeOnly); }, writeDenied());
  // The two flags ask for reading and for writing. Here the refusal is a plain Access error, not
  // one of the profile's messages.
  EXPECT_THAT([&] { url_from_alias(readOnly, true, true); }, fails_with(FileError::Access));
  // A search result reports the refusal by returning false and does not raise.
  EXPECT_FALSE(files.findFile(readOnly)->setAttributes(kAttributeReadOnly));
  EXPECT_EQ(tree(), before);

  // The same two paths work for a copy, which needs no more than reading here and writing there.
  // So the refusals above come from permissions and not from wrong paths.
  files.copy(readOnly, writeOnly);
  EXPECT_EQ(scratch.read("drop/new"), "text");
  EXPECT_TRUE(url_from_alias(readOnly, true, false).equal(url(u"ann/x.txt")));
}

TEST_F(SafeFileSchemeTest, NothingLeadsOutOfAnAlias) {
  // Each text climbs out of the alias in another spelling: plainly, with a bar that the grammar
  // cannot take, behind a doubled slash, with a blank after the dots, or with a query after them.
  // Both opening and translating must refuse it.
  for (const char16_t* escape : {u"/data/../secret", u"/data/../secret|", u"//data/../secret", u"/data\\.. \\secret",
                                 u"/data/..|", u"/data/..?x"}) {
    EXPECT_THAT([&] { files.openURL(safe(escape), kOpenRead); }, denied());
    EXPECT_THAT([&] { url_from_alias(safe(escape), true, false); }, denied());
  }
  for (const char16_t* mask : {u"../secret", u"..\\*", u"..", u"sub/*"}) {
    EXPECT_THAT([&] { files.findFile(safe(u"/data"), mask); }, denied());
    EXPECT_THAT([&] { files.remove(safe(u"/drop"), mask); }, denied());
  }
  // Dots that are only part of a longer name do not climb, so the answer is a plain false for a
  // file that does not exist, not a refusal.
  EXPECT_FALSE(files.exists(safe(u"/data/..x/a..")));
  // These URLs are parsed from a whole text with the scheme in other cases, where the ones above
  // were built from a scheme and a path. The same rule has to hold for both.
  for (const char16_t* escape : {u"SFILE:///data/../secret", u"Sfile:///data/..\\secret"}) {
    EXPECT_THAT([&] { url_from_alias(URL(escape), true, false); }, denied());
  }
  EXPECT_TRUE(url_from_alias(URL(u"SFile:///data/x.txt"), true, false).equal(url(u"ann/x.txt")));

  files.createDirectory(safe(u"/temp"));
  // The mask "?." fits "..", so the search yields the entry of the parent folder, which lies above
  // the alias. Even setting the time it already has must fail.
  const auto parent = files.findFile(safe(u"/temp"), u"?.");
  ASSERT_EQ(parent->url().fileName(), u"..");
  EXPECT_FALSE(parent->setModificationTime(parent->modificationTime()));
}

TEST_F(SafeFileSchemeTest, FilesAndSearchesShowOnlyAliasPaths) {
  const URL text = safe(u"/data/x.txt");
  const auto file = files.openURL(text, kOpenRead | kShareRead);
  EXPECT_EQ(file->url().content(), text.content());
  // The file holds four bytes, so two before the end is position 2, and "xt" is left to read.
  EXPECT_EQ(query<IFileEx>(file)->seek(-2, SeekOrigin::End), 2U);
  EXPECT_EQ(test::read_rest(file.get()), "xt");
  EXPECT_TRUE(query<ITimedLockFile>(file) && query<INativeFile>(file));

  const auto mapped = files.openURL(text, kOpenRead | kShareRead | kOpenMapped);
  // The interfaces on offer depend on the mode: a mapped file can be locked but answers neither of
  // the two queries above.
  EXPECT_TRUE(query<ILockableFile>(mapped) && !query<ITimedLockFile>(mapped) && !query<INativeFile>(mapped));

  // A mask may be passed separately or stand at the end of the path. Without one the search yields
  // the folder itself and not its contents.
  EXPECT_EQ(test::urls_of(files.findFile(safe(u"/data"), u"*.txt")), std::set{text.content()});
  EXPECT_EQ(test::urls_of(files.findFile(safe(u"/data/*.txt"))), std::set{text.content()});
  EXPECT_EQ(test::urls_of(files.findFile(safe(u"/data"))), std::set{safe(u"/data").content()});
  const auto match = query<IFileStatMatch>(files.findFile(text));
  EXPECT_TRUE(match->describes(safe(u"/DATA/x.txt")));
  EXPECT_FALSE(match->describes(safe(u"/data/y.txt")));
}

TEST_F(SafeFileSchemeTest, OnlyATemporaryAliasGetsItsFolderOnOpening) {
  // Nothing has made tmp before, so opening has to create tmp/7. The alias over all/%c also grants
  // writing, but its missing folder stays an error.
  files.openURL(safe(u"/temp/f"), kOpenWrite);
  EXPECT_TRUE(tree().contains("tmp/7/f"));
  EXPECT_THAT([&] { files.openURL(safe(u"/общие/все/f"), kOpenWrite); }, fails_with(FileError::DirNotFound));
}

TEST_F(SafeFileSchemeTest, ExpandsMacrosAndFoldsSeparators) {
  // The two leading backslashes stay. Further on, a run of separators shrinks to its first one, so
  // "//" becomes "/" and "\/" becomes "\", and "%%" gives one percent sign.
  EXPECT_EQ(aliases->expandMacros(u"\\\\%r%z%n%e%t%a//%u\\/%s-%c%%/%i/%p"),
            u"\\\\RZNETA/ann\\7-4000000000%/00000000-0000-0000-0000-00000000000a/00000000-0000-0000-0000-00000000000b");
  // Both an unknown letter and a percent sign at the end of the text are errors.
  for (const char16_t* wrong : {u"/%q", u"/a%"}) {
    EXPECT_THAT([&] { aliases->expandMacros(wrong); },
                fails_with(FileError::Failure, "IDS_FERR_SECPROFILE_URL_PARSE_ERROR"));
  }
}

TEST_F(SafeFileSchemeTest, AMacroValueThatLeadsToAnotherFolderMakesItsAliasUnknown) {
  // This file exists, so the refusal for the user "ann/.hidden" cannot be due to a missing file.
  put("ann/.hidden/x.txt");
  for (const char16_t* user : {u"../secret", u"ann/.hidden", u"ann\\.hidden", u"..", u".", u"ann?x", u"ann#x"}) {
    profile->user = user;
    reports().clear();
    // The caller sees the same error as for a path without an alias; the cause goes to the tech
    // log, in one report that names the alias and the unexpanded macro.
    EXPECT_THAT([&] { files.openURL(safe(u"/data/x.txt"), kOpenRead); }, denied()) << tsu::to_utf8(user).c_str();
    ASSERT_EQ(reports().size(), 1U);
    EXPECT_NE(reports()[0].find(u"/data"), WString::npos);
    EXPECT_NE(reports()[0].find(u"%u"), WString::npos);
  }
  profile->user = u"ann";
  // The dots stand in the pattern next to the value, and together they form the name "ann..",
  // which leads nowhere else.
  EXPECT_EQ(aliases->expandMacros(u"/%u.."), u"/ann..");
  // The same alias works again with a proper value, so an earlier failure is not remembered.
  EXPECT_TRUE(files.exists(safe(u"/data/x.txt")));
}

TEST_F(SafeFileSchemeTest, CleanUpRemovesTheFoldersOfOneMacro) {
  put("tmp/7/sub/f");
  put("all/4000000000/f");
  aliases->removeAliasFoldersP();
  aliases->removeAliasFoldersS();
  // Of the folders checked, the first two calls remove only the one made from %s. Its parent tmp
  // stays, and the folder made from %c is left for the next call.
  EXPECT_TRUE(tree().contains("tmp") && !tree().contains("tmp/7") && tree().contains("all/4000000000/f"));
  aliases->removeAliasFoldersC();
  EXPECT_TRUE(!tree().contains("all/4000000000") && tree().contains("ann/x.txt"));
}

TEST_F(SafeFileSchemeTest, CleanUpMakesTheTempFileHostLetGoOfItsFolder) {
  auto* service = current_service<ITempFileService>();
  service->setCurrentHost(create_temp_file_host_auto(u"/temp", false).get());
  files.openURL(safe(service->createTempFileName(false, kNullGuid)), kOpenWrite);
  // The host is still the current one and has named a file in /temp, so the removal itself has to
  // end its hold on tmp/7.
  aliases->removeAliasFoldersS();
  EXPECT_TRUE(tree().contains("tmp") && !tree().contains("tmp/7"));
}

/// An alias over a folder with links out of it, to a folder, to a file and to a file yet to be, and one link that stays
/// inside.
class SafeFileSchemeLinksTest : public test::DiskTest {
 protected:
  SafeFileSchemeLinksTest() {
    put("outside/secret.txt", "secret");
    put("w/sub/f.txt", "inside");
    fs::create_directory_symlink(root / "outside", root / "w/out");
    fs::create_symlink(root / "outside/secret.txt", root / "w/secret");
    // A relative target counts from the folder of the link, so this one means outside/new.txt.
    // That file does not exist, and writing through the link would create it outside the alias.
    fs::create_symlink("../outside/new.txt", root / "w/ghost");
    fs::create_directory_symlink("sub", root / "w/in");
  }

  static URL safe(std::u16string_view path) { return {u"sfile", path}; }

  const InterfacePtr<test::FakeProfile> profile = test::attach_profile({{u"/w", path(u"w"), true, true}});
};

TEST_F(SafeFileSchemeLinksTest, NoOperationFollowsALinkOutOfTheAlias) {
  const URL inside = safe(u"/w/sub/f.txt");
  // Copy and move appear twice, so that the path under test is once the source and once the
  // target.
  const std::function<void(const URL&)> operations[] = {
      [&](const URL& url) { files.openURL(url, kOpenRead); },
      [&](const URL& url) { files.openURL(url, kOpenWrite); },
      [&](const URL& url) { files.findFile(url); },
      [&](const URL& url) { files.findFile(url, u"*"); },
      [&](const URL& url) { files.createDirectory(url); },
      [&](const URL& url) { files.remove(url, u"*"); },
      [&](const URL& url) { files.copy(url, safe(u"/w/copy")); },
      [&](const URL& url) { files.copy(inside, url); },
      [&](const URL& url) { files.move(url, safe(u"/w/moved")); },
      [&](const URL& url) { files.move(inside, url); },
      [&](const URL& url) { url_from_alias(url, true, true); },
  };
  const Names before = tree();
  // The paths cover the link to a folder, existing and missing names beyond it, and the links to
  // files, one of them without a target.
  for (const char16_t* through :
       {u"/w/out", u"/w/out/secret.txt", u"/w/out/new.txt", u"/w/out/d/e", u"/w/secret", u"/w/ghost"}) {
    for (const auto& operation : operations) {
      EXPECT_THAT([&] { operation(safe(through)); },
                  fails_with(FileError::Failure, "IDS_FERR_SECPROFILE_ACCESS_DENIED"))
          << tsu::to_utf8(through).c_str();
    }
  }
  // Removal by name is not in the table because it may be applied to a link itself, as the next
  // test shows. Through a linked folder it is refused.
  EXPECT_THAT([&] { files.remove(safe(u"/w/out/secret.txt")); },
              fails_with(FileError::Failure, "IDS_FERR_SECPROFILE_ACCESS_DENIED"));
  // The mask finds the link as an entry of /w. Changing attributes would follow it to the file
  // outside, so the entry has to decline.
  EXPECT_FALSE(files.findFile(safe(u"/w"), u"secret")->setAttributes(kAttributeReadOnly));
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(scratch.read("outside/secret.txt"), "secret");
  // The tree lists names only, so the permission bits of the target are checked separately.
  EXPECT_NE(fs::status(root / "outside/secret.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(SafeFileSchemeLinksTest, LinksInsideWorkAndRemovalTakesLinksAsThemselves) {
  EXPECT_EQ(test::read_rest(files.openURL(safe(u"/w/in/f.txt"), kOpenRead).get()), "inside");
  files.copy(safe(u"/w/in/f.txt"), safe(u"/w/in/g.txt"));
  // The folder is reached once as sub and once through the link, so a file written under one path
  // is found under the other.
  files.move(safe(u"/w/sub/g.txt"), safe(u"/w/in/h.txt"));
  EXPECT_EQ(test::urls_of(files.findFile(safe(u"/w/in"), u"*.txt")),
            (std::set<WString>{safe(u"/w/in/f.txt").content(), safe(u"/w/in/h.txt").content()}));
  EXPECT_TRUE(files.findFile(safe(u"/w/in"), u"h.txt")->setModificationTime(Date(2020, 1, 2)));

  // Only the link goes. Its target is still there in the checks at the end.
  files.remove(safe(u"/w/secret"));
  files.remove(safe(u"/w"), u"*");
  // The mask also removes the links to the folder outside and to the missing file, and w is left
  // empty without anything outside being touched.
  EXPECT_EQ(tree(), (Names{"outside", "outside/secret.txt", "w"}));
  EXPECT_EQ(scratch.read("outside/secret.txt"), "secret");
}

}  // namespace
}  // namespace vorn
