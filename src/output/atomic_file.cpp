#include "output/atomic_file.h"

// Interrupts: a handler for SIGINT, SIGTERM and SIGHUP removes the temporary
// files still open, then lets the signal end the process as it would have
// (so the status still says "killed by SIGINT"). The handler may only call
// async-signal-safe functions, so the paths live in a fixed table of C
// strings, each slot published by an atomic flag after its path is written.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "output/output_error.h"

namespace {

constexpr int kSlots = 16;  // more than a run ever holds open at once
constexpr std::size_t kPathBytes = PATH_MAX;

struct CleanupSlot {
  std::atomic<bool> taken{false};  // owned by an AtomicFile
  std::atomic<bool> armed{false};  // path complete: the handler may remove it
  char path[kPathBytes] = {};      // so the table is constant-initialised
};

// Zeros at load time, in untouched pages: a constructor run at start-up would
// write a flag in each of its 16 pages at every run.
std::array<CleanupSlot, kSlots> cleanupTable;
constexpr std::array<int, 3> kInterrupts = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryFilesAndDie(int signal) {
  for (CleanupSlot& slot : cleanupTable) {
    if (slot.armed.load(std::memory_order_acquire)) unlink(slot.path);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  raise(signal);
}

// Once per process, for the interrupts that are not ignored (a run under
// nohup keeps ignoring SIGHUP).
void InstallInterruptHandlers() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    for (int signal : kInterrupts) {
      struct sigaction previous {};
      if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) continue;
      struct sigaction handler {};
      handler.sa_handler = RemoveTemporaryFilesAndDie;
      sigemptyset(&handler.sa_mask);
      for (int other : kInterrupts) sigaddset(&handler.sa_mask, other);
      sigaction(signal, &handler, nullptr);
    }
  });
}

// A slot holding `path`, or -1 when the table is full or the path too long
// (the file then still works, without clean-up on an interrupt).
int Register(const std::string& path) {
  if (path.size() >= kPathBytes) return -1;
  InstallInterruptHandlers();
  for (int index = 0; index < kSlots; ++index) {
    bool expected = false;
    if (cleanupTable[index].taken.compare_exchange_strong(expected, true)) {
      std::memcpy(cleanupTable[index].path, path.c_str(), path.size() + 1);
      cleanupTable[index].armed.store(true, std::memory_order_release);
      return index;
    }
  }
  return -1;
}

void Unregister(int index) {
  if (index < 0) return;
  cleanupTable[index].armed.store(false, std::memory_order_release);
  cleanupTable[index].taken.store(false, std::memory_order_release);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

AtomicFile::AtomicFile(const std::string& name, std::string kind)
    : name_(name), kind_(std::move(kind)), finalPath_(name) {
  struct stat status {};
  if (lstat(name.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
    // Replace what the link points to; a dangling link is written through.
    if (char* resolved = realpath(name.c_str(), nullptr)) {
      finalPath_ = resolved;
      std::free(resolved);
    }
  }
  const bool exists = stat(finalPath_.c_str(), &status) == 0;
  if (exists && !S_ISREG(status.st_mode)) {
    if (S_ISDIR(status.st_mode)) throw OutputFileError(name_, EISDIR, kind_);
    direct_ = true;
    writePath_ = name;
    return;
  }
  // Writing over a file the user may not write would bypass its permissions.
  if (exists && access(finalPath_.c_str(), W_OK) != 0) throw OutputFileError(name_, errno, kind_);
  // The name's last component stays the end of the temporary name, so a
  // writer that goes by the extension (.png, .svg, .pdf) sees the same one.
  const std::string directory = DirectoryOf(finalPath_);
  const std::string last = LastComponent(finalPath_);
  static std::atomic<unsigned> counter{0};
  int descriptor = -1;
  for (int attempt = 0; attempt < 100; ++attempt) {
    writePath_ = directory + "/.vellicor-" + std::to_string(getpid()) + "-" +
                 std::to_string(counter.fetch_add(1)) + "." + last;
    // Registered before it exists: an interrupt right after the file is
    // made must find it in the table.
    registration_ = Register(writePath_);
    descriptor = open(writePath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) break;
    const int error = errno;
    Unregister(registration_);
    registration_ = -1;
    errno = error;
    if (error != EEXIST) break;
  }
  if (descriptor < 0) throw OutputFileError(name_, errno, kind_);
  if (exists) fchmod(descriptor, status.st_mode & 07777);
  close(descriptor);
}

AtomicFile::~AtomicFile() {
  if (!committed_) Discard();
}

std::ostream& AtomicFile::Stream() {
  if (!stream_.is_open()) {
    stream_.open(writePath_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!stream_.is_open()) throw OutputFileError(name_, errno, kind_);
  }
  return stream_;
}

void AtomicFile::Commit() {
  if (stream_.is_open()) {
    stream_.flush();
    if (!stream_) throw OutputFileError(name_, errno, kind_);
    stream_.close();
    if (stream_.fail()) throw OutputFileError(name_, errno, kind_);
  }
  if (!direct_ && std::rename(writePath_.c_str(), finalPath_.c_str()) != 0) {
    throw OutputFileError(name_, errno, kind_);
  }
  committed_ = true;
  Unregister(registration_);
  registration_ = -1;
}

void AtomicFile::Discard() noexcept {
  if (stream_.is_open()) stream_.close();
  if (!direct_) unlink(writePath_.c_str());
  Unregister(registration_);
  registration_ = -1;
}
