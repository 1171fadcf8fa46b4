/*
 * Drives the file scheme on real files in a scratch folder. Most tests build a small tree, run a
 * few operations and compare the names of the whole tree, so that a stray removal shows as well as
 * a missing one. Refusals are told apart by their reason and, in places, by a message identifier.
 * Renaming goes through a separate interface of the handler and follows other rules than moving.
 */
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>
#include <vorn/url/scheme.h>

#include "support/disk_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::fails_with;
using test::urls_of;

class FileSchemeTest : public test::DiskTest {
 protected:
  const InterfacePtr<IFileRename> renamer = query<IFileRename>(files.findScheme(u"file"));
};

TEST_F(FileSchemeTest, FindsByMaskOrByTheEndOfABrokenUrl) {
  for (const char* name : {"a.txt", "B.TXT", "c.dat"}) put(name);
  const std::set<WString> texts{url(u"a.txt").content(), url(u"B.TXT").content()};
  // Masks ignore case and find B.TXT, while a plain name must match exactly, as A.txt shows below.
  EXPECT_EQ(urls_of(files.findFile(url(u""), u"*.txt")), texts);
  EXPECT_EQ(urls_of(files.findFile(url(u"*.txt"))), texts);
  // The end of a broken URL serves as a mask just when no other mask is given.
  EXPECT_FALSE(files.findFile(url(u"*.txt"), u"*"));
  EXPECT_FALSE(files.exists(url(u"*/a.txt")));
  EXPECT_FALSE(files.exists(url(u"A.txt")));
  EXPECT_TRUE(files.exists(URL(u"file:///")));
}

TEST_F(FileSchemeTest, CreatesFoldersWithTheirParents) {
  // A backslash separates folders like a slash, so this makes three levels. Asking again for an
  // existing folder is no error.
  files.createDirectory(url(u"a\\b/c/"));
  files.createDirectory(url(u"a/b"));
  EXPECT_EQ(tree(), (Names{"a", "a/b", "a/b/c"}));

  put("file");
  // The link leads nowhere, but its name is taken, so no folder can be made there.
  fs::create_symlink("nowhere", root / "link");
  for (const char16_t* name : {u"file", u"file/x/y", u"link"}) {
    EXPECT_THAT([&] { files.createDirectory(url(name)); }, fails_with(FileError::Failure, "IDS_FERR_NOTADIR"));
  }
}

TEST_F(FileSchemeTest, NeverActsOnTheBeginningOfABrokenUrl) {
  put("a", "kept");
  put("c");
  // The part before the bar names an existing file, which truncating or moving would destroy if
  // the rest were dropped.
  const URL broken = url(u"a|b");
  const auto refused = fails_with(FileError::BadPath);
  EXPECT_THAT([&] { files.openURL(broken, kOpenWrite | kOpenTruncate); }, refused);
  EXPECT_THAT([&] { files.createDirectory(url(u"d|b")); }, refused);
  for (const auto& ends : {std::pair(broken, url(u"c")), std::pair(url(u"c"), broken)}) {
    EXPECT_THAT([&] { files.copy(ends.first, ends.second); }, refused);
    EXPECT_THAT([&] { files.move(ends.first, ends.second); }, refused);
    EXPECT_THAT([&] { renamer->rename(ends.first, ends.second); }, refused);
  }
  // Removal raises nothing here, but must not take "a" either.
  files.remove(broken);
  EXPECT_EQ(tree(), (Names{"a", "c"}));
  EXPECT_EQ(scratch.read("a"), "kept");
}

TEST_F(FileSchemeTest, RemovesMatchesOrAWholeFolder) {
  for (const char* name : {"d/a.txt", "d/b.dat", "d/c.txt/deep/f", "d/e.log", "d/.hidden"}) put(name);
  // The mask ignores case and also takes the folder c.txt with all it contains.
  files.remove(url(u"d"), u"*.TXT");
  files.remove(url(u"d/*.log"));
  files.remove(url(u"d/missing"));
  // Taken as a mask, this must not climb to the parent folder.
  files.remove(url(u"d"), u"..");
  EXPECT_EQ(tree(), (Names{"d", "d/b.dat", "d/.hidden"}));
  // A mask of everything empties the folder, hidden files included, but keeps the folder; without
  // a mask the folder goes too.
  files.remove(url(u"d"), u"*");
  EXPECT_EQ(tree(), Names{"d"});
  put("d/x/y");
  files.remove(url(u"d/"));
  EXPECT_EQ(tree(), Names{});
}

TEST_F(FileSchemeTest, RemovalSparesLinkTargetsAndLookalikes) {
  // Some names resemble others: "..\x" is a single file inside d and must not lead to x, and D
  // differs from d by case alone. A mask character or a byte that is not UTF-8 must not stop the
  // removal either.
  for (const char* name : {"outside/f", "x", "D/f", "d/..\\x", "d/a?b/f", "d/\xFF"}) put(name);
  fs::create_directory_symlink(root / "outside", root / "d/link");
  fs::create_directory_symlink(root / "outside", root / "link");
  files.remove(url(u"d"));
  // The slash at the end must not lead through the link to the folder behind it.
  files.findScheme(u"file")->remove(url(u"link/"), nullptr);
  EXPECT_EQ(tree(), (Names{"outside", "outside/f", "x", "D", "D/f"}));
}

TEST_F(FileSchemeTest, AMaskOnAPathThatNormalisesToNothingDoesNotFallOnTheRoot) {
  // A fresh random name matches nothing, so the test does no harm even if the mask were applied to
  // the root.
  const WString absent = to_string(create_UUID());
  EXPECT_THAT([&] { files.remove(URL(u"file://."), absent.c_str()); }, fails_with(FileError::BadPath));
}

TEST_F(FileSchemeTest, RemovalGoesOnAfterAFailureAndRaisesTheFirst) {
  for (const char* name : {"d/a", "d/sub/busy", "d/sub/z", "d/z"}) put(name);
  // Held open to the end of the test, which makes the removal of this file fail.
  const auto busy = files.openURL(url(u"d/sub/busy"), kOpenRead);
  const auto error = test::caught<FileException>([&] { files.remove(url(u"d")); });
  EXPECT_EQ(error.reason(), FileError::Sharing);
  EXPECT_EQ(error.url().content(), url(u"d/sub/busy").content());
  // Both files named z are gone, so the work went on; the two folders remain because the busy file
  // is still inside.
  EXPECT_EQ(tree(), (Names{"d", "d/sub", "d/sub/busy"}));
}

TEST_F(FileSchemeTest, CopiesAndMovesOverAnExistingFile) {
  put("a", "new");
  put("b", "older");
  put("c", "older");
  files.copy(url(u"a"), url(u"b"));
  files.move(url(u"b"), url(u"c"));
  // The names differ by case alone, and moving a file onto itself afterwards must not delete it.
  files.move(url(u"c"), url(u"C"));
  files.move(url(u"C"), url(u"C"));
  EXPECT_EQ(tree(), (Names{"a", "C"}));
  EXPECT_EQ(scratch.read("C"), "new");
}

TEST_F(FileSchemeTest, RefusesToMoveFoldersAndWhatIsMissing) {
  put("d/f");
  const auto isFolder = fails_with(FileError::BadPath, "IDS_FERR_ISADIR");
  EXPECT_THAT([&] { files.move(url(u"d"), url(u"e")); }, isFolder);
  EXPECT_THAT([&] { files.move(url(u"d/f"), url(u"d")); }, isFolder);
  EXPECT_THAT([&] { files.move(url(u"x"), url(u"y")); }, fails_with(FileError::FileNotFound));
  EXPECT_THAT([&] { files.copy(url(u"x"), url(u"y")); }, fails_with(FileError::FileNotFound));
  // Renaming reports a missing source with another reason than moving and copying do.
  EXPECT_THAT([&] { renamer->rename(url(u"x"), url(u"y")); }, fails_with(FileError::DirNotFound));
}

TEST_F(FileSchemeTest, RenameReplacesFilesAndFoldersAlike) {
  for (const char* name : {"a/new", "b/old", "c"}) put(name);
  renamer->rename(url(u"a"), url(u"b"));
  // Here a folder takes the place of a file.
  renamer->rename(url(u"b"), url(u"c"));
  renamer->rename(url(u"c"), url(u"c"));
  EXPECT_EQ(tree(), (Names{"c", "c/new"}));
}

TEST_F(FileSchemeTest, AFailedMoveKeepsItsTarget) {
  put("busy");
  put("file", "kept");
  put("folder/inner");
  const Names before = tree();
  const auto busy = files.openURL(url(u"busy"), kOpenRead);
  EXPECT_THAT([&] { files.move(url(u"busy"), url(u"file")); }, fails_with(FileError::Sharing));
  EXPECT_THAT([&] { renamer->rename(url(u"busy"), url(u"folder")); }, fails_with(FileError::Sharing));
  // The target contains the source, so clearing the target first would destroy what is to be
  // renamed.
  EXPECT_THROW(renamer->rename(url(u"folder/inner"), url(u"folder")), FileException);
  EXPECT_EQ(tree(), before);
  EXPECT_EQ(scratch.read("file"), "kept");
}

}  // namespace
}  // namespace vorn
