/*
 * Runs AtomicFile on real files in a new temporary directory for each test, and on /dev/null and
 * /dev/full. Most checks compare the directory's whole listing with an expected set, so a leftover
 * temporary file fails them as surely as a missing result. Inner blocks end a file's life before
 * the listing is read, because the destructor does the removal. The interrupt tests run in a child
 * process that dies by the signal, and the parent then inspects the directory both share.
 */
#include "output/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "output/output_error.h"

namespace {

// A fresh directory per test, so that a temporary file left behind shows.
class AtomicFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable buffer, and the real name is known
    // only after the call.
    std::string pattern = testing::TempDir() + "/atomic_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override {
    // The set is complete before the first unlink, so removal cannot disturb the reading of the
    // directory. Only files and links are removed; rmdir would fail on a subdirectory made by a
    // test.
    for (const std::string& entry : Entries()) unlink((directory_ + "/" + entry).c_str());
    rmdir(directory_.c_str());
  }
  std::string PathOf(const std::string& entry) const { return directory_ + "/" + entry; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    DIR* listing = opendir(directory_.c_str());
    // A directory that cannot be opened ends the loop at once and gives an empty set.
    while (dirent* entry = listing ? readdir(listing) : nullptr) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    if (listing) closedir(listing);
    return names;
  }
  static std::string Contents(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The unnamed stream is destroyed at the semicolon, which flushes and closes it before the
  // caller goes on.
  static void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

  std::string directory_;
};

TEST_F(AtomicFileTest, CommittedFileAppearsWholeAndNothingElseRemains) {
  {
    AtomicFile file(PathOf("out.tsv"));
    file.Stream() << "row 1\n";
    EXPECT_EQ(Entries().count("out.tsv"), 0u) << "the name appears before the content is complete";
    file.Stream() << "row 2\n";
    file.Commit();
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"out.tsv"});
  EXPECT_EQ(Contents(PathOf("out.tsv")), "row 1\nrow 2\n");
}

TEST_F(AtomicFileTest, UncommittedFileLeavesAnEarlierFileAsItWas) {
  WriteFile(PathOf("out.tsv"), "earlier\n");
  {
    AtomicFile file(PathOf("out.tsv"));
    file.Stream() << "half a row";
  }
  EXPECT_EQ(Entries(), std::set<std::string>{"out.tsv"});
  EXPECT_EQ(Contents(PathOf("out.tsv")), "earlier\n");
}

TEST_F(AtomicFileTest, UncommittedNewFileLeavesNothing) {
  { AtomicFile file(PathOf("picture.png")); }
  // The constructor already creates the temporary file, before Stream() is ever called, so its
  // removal has to come from the destructor.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(AtomicFileTest, WriterThatOpensThePathItselfIsCommittedToo) {
  AtomicFile file(PathOf("picture.svg"));
  // Stream() is not called here, so Commit() finds no open stream and goes straight to the rename.
  WriteFile(file.WritePath(), "<svg/>");
  file.Commit();
  EXPECT_EQ(Entries(), std::set<std::string>{"picture.svg"});
  EXPECT_EQ(Contents(PathOf("picture.svg")), "<svg/>");
}

TEST_F(AtomicFileTest, ExistingFileKeepsItsPermissions) {
  WriteFile(PathOf("out.tsv"), "earlier\n");
  // A new file under the common umask 022 would get 0666 less 022, that is 0644, so 0640 shows
  // that the bits were copied from the earlier file.
  ASSERT_EQ(chmod(PathOf("out.tsv").c_str(), 0640), 0);
  AtomicFile file(PathOf("out.tsv"));
  file.Stream() << "new\n";
  file.Commit();
  struct stat status {};
  ASSERT_EQ(stat(PathOf("out.tsv").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, TemporaryNameKeepsTheExtension) {
  AtomicFile file(PathOf("picture.svg"));
  const std::string path = file.WritePath();
  EXPECT_NE(path, PathOf("picture.svg"));
  EXPECT_EQ(path.substr(path.size() - 4), ".svg");
  // The temporary file must share the directory of the name, since rename cannot move a file to
  // another file system.
  EXPECT_EQ(path.substr(0, directory_.size() + 1), directory_ + "/") << "not beside the name";
}

TEST_F(AtomicFileTest, SymbolicLinkIsFollowedAndStaysALink) {
  WriteFile(PathOf("target.tsv"), "earlier\n");
  // The target is relative to the link's own directory, not to the working directory of the test,
  // so it must be resolved through the link.
  ASSERT_EQ(symlink("target.tsv", PathOf("link.tsv").c_str()), 0);
  AtomicFile file(PathOf("link.tsv"));
  file.Stream() << "new\n";
  file.Commit();
  struct stat status {};
  ASSERT_EQ(lstat(PathOf("link.tsv").c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(Contents(PathOf("target.tsv")), "new\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"link.tsv", "target.tsv"}));
}

TEST_F(AtomicFileTest, DeviceIsWrittenDirectlyNotReplaced) {
  AtomicFile file("/dev/null");
  EXPECT_EQ(file.WritePath(), "/dev/null");
  file.Stream() << "discarded\n";
  file.Commit();
  struct stat status {};
  ASSERT_EQ(stat("/dev/null", &status), 0);
  // Still a character device: a rename would have left a regular file here.
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(AtomicFileTest, ErrorsNameTheFileAsGiven) {
  const struct {
    std::string name, reason;
  } cases[] = {
      {PathOf("missing/out.tsv"), "No such file or directory"},
      {directory_, "Is a directory"},
  };
  // The first case fails when the temporary file is opened, after which errno must survive the
  // release of the table slot. The second is refused earlier, with EISDIR, before any temporary
  // name is made.
  for (const auto& row : cases) {
    try {
      AtomicFile file(row.name);
      ADD_FAILURE() << row.name << " was accepted";
    } catch (const OutputFileError& error) {
      EXPECT_EQ(error.Message(), "vellicor: cannot write output file '" + row.name + "': " + row.reason);
    }
  }
}

// Renaming over a read-only file would succeed where a plain open is refused.
TEST_F(AtomicFileTest, ReadOnlyFileIsRefusedAsAPlainOpenWouldRefuseIt) {
  WriteFile(PathOf("read-only.tsv"), "kept\n");
  ASSERT_EQ(chmod(PathOf("read-only.tsv").c_str(), 0444), 0);
  // A privileged user passes this access check whatever the mode bits are, and the constructor
  // makes the same check, so it would refuse nothing.
  if (access(PathOf("read-only.tsv").c_str(), W_OK) == 0) GTEST_SKIP() << "this user may write any file";
  EXPECT_THROW(AtomicFile(PathOf("read-only.tsv")), OutputFileError);
  EXPECT_EQ(Contents(PathOf("read-only.tsv")), "kept\n");
}

TEST_F(AtomicFileTest, FailedWriteIsAnErrorAndLeavesNoFile) {
  AtomicFile file("/dev/full");
  // Every write to this device fails with ENOSPC. Whether the 65536 characters go out here or at
  // the flush in Commit(), the stream has failed by the time Commit() tests it.
  file.Stream() << std::string(1 << 16, 'x');
  EXPECT_THROW(file.Commit(), OutputFileError);
}

// An interrupt removes the temporary file and still ends the process by the
// signal, so a shell sees "killed by SIGINT" and an earlier file is intact.
TEST_F(AtomicFileTest, InterruptRemovesTemporaryFilesAndEndsByTheSignal) {
  WriteFile(PathOf("out.tsv"), "earlier\n");
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // raise() does not return in the child, so no destructor runs there and only the signal
    // handler can remove the two temporary files.
    EXPECT_EXIT(
        {
          AtomicFile first(PathOf("out.tsv"));
          AtomicFile second(PathOf("picture.png"));
          first.Stream() << "half a row" << std::flush;
          raise(signal);
        },
        testing::KilledBySignal(signal), "");
    EXPECT_EQ(Entries(), std::set<std::string>{"out.tsv"}) << "signal " << signal;
    EXPECT_EQ(Contents(PathOf("out.tsv")), "earlier\n");
  }
}

// A file committed or discarded gives back its place in the interrupt's
// clean-up table: a process that has written many files (a library caller)
// still has the temporary file of the one it is writing removed.
TEST_F(AtomicFileTest, InterruptAfterManyFilesStillRemovesTheOpenOnesTemporary) {
  std::set<std::string> committed;
  // Built in the parent, because changes the child makes to its memory are lost: the 20 even
  // numbers from 0 to 38.
  for (int k = 0; k < 40; k += 2) committed.insert("kept" + std::to_string(k));
  EXPECT_EXIT(
      {
        for (int k = 0; k < 40; ++k) {
          // Odd files are discarded and even ones committed, 20 of each. Either kind alone would
          // fill the 16 slots if its path kept them, and the last file would then go unregistered.
          AtomicFile file(PathOf((k % 2 ? "dropped" : "kept") + std::to_string(k)));
          file.Stream() << k << '\n';
          if (k % 2 == 0) file.Commit();
        }
        AtomicFile open(PathOf("out.tsv"));
        open.Stream() << "half a row" << std::flush;
        raise(SIGINT);
      },
      testing::KilledBySignal(SIGINT), "");
  EXPECT_EQ(Entries(), committed);
}

}  // namespace
