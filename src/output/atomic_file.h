#ifndef VELLICOR_OUTPUT_ATOMIC_FILE_H
#define VELLICOR_OUTPUT_ATOMIC_FILE_H

// A file named on the command line (--output, --posterior, --plot, ...) that
// appears under its name only when it is complete.
//
// The content goes to a temporary file in the same directory
// (".vellicor-PID-N." + the name's last component), so that the final rename
// replaces the name in one step. Commit() renames it over the name; a file
// that is never committed (an error, an exception, SIGINT, SIGTERM, SIGHUP)
// is removed, and an earlier file of that name is left as it was.
//
// - A name that exists and is not a regular file (/dev/null, /dev/stdout, a
//   FIFO, a terminal) is written directly: renaming over it would replace the
//   device. Such output is not atomic, and needs not be.
// - A symbolic link is followed: the file it points to is replaced, the link
//   stays.
// - An existing file keeps its permission bits, and one the user may not
//   write is refused as a plain open would refuse it; a new one gets 0666
//   less the umask.
//
// Errors are OutputFileError, naming the file as given. Not thread-safe per
// object; distinct objects may live on distinct threads.

#include <fstream>
#include <string>

class AtomicFile {
 public:
  // Creates the temporary file (or opens nothing yet for a direct name).
  // `kind` names the file in messages ("output file", "plot file").
  explicit AtomicFile(const std::string& name, std::string kind = "output file");
  // Removes the temporary file unless committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // The path to write: the temporary file, or the name itself when direct.
  // For writers that open the file themselves (the picture plugin).
  const std::string& WritePath() const { return writePath_; }
  // A stream on WritePath(), opened at the first call.
  std::ostream& Stream();
  // Flushes and closes the stream (if opened), then moves the file to its
  // name. Throws OutputFileError when any of it fails; the name is then left
  // as it was.
  void Commit();

 private:
  void Discard() noexcept;

  std::string name_;  // as given, for messages
  std::string kind_;
  std::string finalPath_;  // the name, its symbolic links followed
  std::string writePath_;
  bool direct_ = false;
  bool committed_ = false;
  int registration_ = -1;  // slot in the interrupt clean-up table, or -1
  std::ofstream stream_;
};

#endif
