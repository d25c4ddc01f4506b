#ifndef VELLICOR_SEQIO_INPUT_SOURCE_H
#define VELLICOR_SEQIO_INPUT_SOURCE_H

// An input opened by name: a file path, or "-" for standard input. Input that
// starts with the gzip magic bytes 1f 8b is decompressed while it is read
// (several gzip members one after another read as their concatenation, as
// `gzip -c a b > c` makes); any other input is passed through byte for byte.
// Reading is streaming: memory stays at a 64 KiB buffer (gzip input: two, and
// zlib's 32 KiB window), whatever the size of the input or of its
// decompressed text.

#include <istream>
#include <memory>
#include <string>

#include "exceptions/exception_base.h"

class InputSource {
 public:
  // "vellicor: cannot read input file 'NAME': REASON", REASON one of
  // "is a directory", "cannot be opened", "read error", "truncated gzip data",
  // "corrupt gzip data" (also for bytes after the last gzip member that do
  // not start another one), "out of memory".
  class Error : public ExceptionBase {
   public:
    Error(std::string name, std::string reason);
    std::string name, reason;
  };

  // Opens `name`; "-" reads `standardInput` (not owned; it must outlive this
  // object) under the name "-"; when that is std::cin, descriptor 0 is read
  // directly (std::cin must not have been read before). Reads the first bytes to tell gzip from plain
  // input, so it blocks on a pipe until two bytes or its end arrive; nothing
  // read is lost. Throws Error when the file is a directory, cannot be opened
  // or its first read fails.
  InputSource(const std::string& name, std::istream& standardInput);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // The decompressed (or plain) bytes. Reading throws Error on a read error
  // or bad gzip data, at the point where it is met: through the stream
  // buffer's sgetc/sbumpc directly, and through formatted and unformatted
  // reads too, since the stream's exception mask holds badbit (the original
  // Error is rethrown). The end of the stream is the end of the input: the
  // input is not read again once it has given its end (a read from standard
  // input that stops short counts as the end), so one Ctrl-D at a terminal
  // ends it.
  std::istream& Stream();
  const std::string& Name() const { return name; }
  bool IsGzip() const;

 private:
  class Buffer;
  std::string name;
  std::unique_ptr<Buffer> buffer;
  std::unique_ptr<std::istream> stream;
};

#endif
