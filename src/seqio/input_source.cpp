#include "seqio/input_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <vector>

// The gzip side is zlib's inflate with the gzip wrapper (window bits 16 + 15),
// driven by hand rather than through gzread: the first bytes, already read to
// recognise the magic number, feed inflate directly, which works the same on a
// file and on a pipe where nothing can be put back. When one member ends and
// more input follows, inflate is reset and reads it as the next member; input
// that then is not a gzip header is a data error like any other.

InputSource::Error::Error(std::string file, std::string why) : name(std::move(file)), reason(std::move(why)) {
  std::stringstream text;
  text << "vellicor: cannot read input file '" << name << "': " << reason;
  SetMessage(text);
}

class InputSource::Buffer : public std::streambuf {
 public:
  // `descriptor` is an open file (owned from here on), or -1 to read `source`.
  Buffer(std::string file, int descriptor, std::istream* source)
      : name(std::move(file)), fd(descriptor), standardInput(source), input(bufferSize) {}
  ~Buffer() override {
    if (gzip) inflateEnd(&inflater);
    if (fd >= 0 && ownsFd) ::close(fd);
  }

  // Reads the process's standard input, descriptor 0, with read(2) as a file
  // is read, not through std::cin: its buffer, given a Ctrl-D after some
  // text at a terminal, returns the text and reads again for the rest of its
  // request, which then waits for another Ctrl-D.
  void ReadDescriptorZero() {
    fd = STDIN_FILENO;
    ownsFd = false;
  }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  // Reads until two bytes or the end are there, and picks the mode.
  void Start() {
    std::size_t have = 0;
    while (have < 2) {
      const std::size_t count = ReadRaw(input.data() + have, input.size() - have);
      if (count == 0) break;
      have += count;
    }
    if (have >= 2 && static_cast<unsigned char>(input[0]) == 0x1f &&
        static_cast<unsigned char>(input[1]) == 0x8b) {
      output = Bytes(bufferSize);
      if (inflateInit2(&inflater, 16 + MAX_WBITS) != Z_OK) throw Error(name, "out of memory");
      gzip = true;
      inflater.next_in = reinterpret_cast<Bytef*>(input.data());
      inflater.avail_in = static_cast<uInt>(have);
    } else {
      setg(input.data(), input.data(), input.data() + have);
    }
  }

  bool gzip = false;

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    return gzip ? InflateMore() : ReadMore();
  }

 private:
  static constexpr std::size_t bufferSize = 1 << 16;

  // Up to `size` bytes of the raw input; 0 only at its end, and from then on
  // without reading again: at a terminal each read after the end would wait
  // for one more Ctrl-D.
  std::size_t ReadRaw(char* to, std::size_t size) {
    if (rawEnded) return 0;
    const std::size_t count = ReadSome(to, size);
    if (count == 0) rawEnded = true;
    return count;
  }

  std::size_t ReadSome(char* to, std::size_t size) {
    if (fd < 0) {
      std::streambuf* source = standardInput->rdbuf();
      if (source == nullptr) return 0;
      const std::streamsize count = source->sgetn(to, static_cast<std::streamsize>(size));
      return count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    for (;;) {
      const ssize_t count = ::read(fd, to, size);
      if (count >= 0) return static_cast<std::size_t>(count);
      if (errno != EINTR) throw Error(name, "read error");
    }
  }

  int_type ReadMore() {
    const std::size_t count = ReadRaw(input.data(), input.size());
    if (count == 0) return traits_type::eof();
    setg(input.data(), input.data(), input.data() + count);
    return traits_type::to_int_type(input[0]);
  }

  int_type InflateMore() {
    // Each pass either refills the input, or calls inflate with input and
    // room for output, which then consumes or produces (or fails): the loop
    // cannot spin without progress.
    for (;;) {
      if (inflater.avail_in == 0 && !inputEnded) {
        const std::size_t count = ReadRaw(input.data(), input.size());
        inputEnded = count == 0;
        inflater.next_in = reinterpret_cast<Bytef*>(input.data());
        inflater.avail_in = static_cast<uInt>(count);
      }
      if (inflater.avail_in == 0) {
        if (betweenMembers) return traits_type::eof();
        throw Error(name, "truncated gzip data");
      }
      if (betweenMembers) {
        inflateReset(&inflater);
        betweenMembers = false;
      }
      inflater.next_out = reinterpret_cast<Bytef*>(output.data());
      inflater.avail_out = static_cast<uInt>(output.size());
      const uInt availableBefore = inflater.avail_in;
      const int status = inflate(&inflater, Z_NO_FLUSH);
      const std::size_t produced = output.size() - inflater.avail_out;
      switch (status) {
        case Z_STREAM_END:
          betweenMembers = true;
          break;
        case Z_OK:
          break;
        case Z_BUF_ERROR:  // no progress: only right when the input ran dry
          if (inflater.avail_in != 0 && inflater.avail_in == availableBefore && produced == 0) {
            throw Error(name, "corrupt gzip data");
          }
          break;
        case Z_MEM_ERROR:
          throw Error(name, "out of memory");
        default:  // Z_DATA_ERROR, Z_NEED_DICT, Z_STREAM_ERROR
          throw Error(name, "corrupt gzip data");
      }
      if (produced > 0) {
        setg(output.data(), output.data(), output.data() + produced);
        return traits_type::to_int_type(output[0]);
      }
    }
  }

  std::string name;
  int fd;
  bool ownsFd = true;
  std::istream* standardInput;
  // Bytes read and bytes inflated, left uninitialised: every byte read from
  // them was written first (zeroing them cost a short run more than its reading).
  // The inflated bytes only for gzip input: plain input is read in place.
  struct Bytes {
    Bytes() = default;
    explicit Bytes(std::size_t size) : bytes(new char[size]), length(size) {}
    char* data() { return bytes.get(); }
    std::size_t size() const { return length; }
    char& operator[](std::size_t at) { return bytes[at]; }
    std::unique_ptr<char[]> bytes;
    std::size_t length = 0;
  };
  Bytes input, output;
  z_stream inflater{};
  bool inputEnded = false;
  bool rawEnded = false;        // the raw input has given its end once
  bool betweenMembers = false;  // a member ended; more input starts the next
};

InputSource::InputSource(const std::string& inputName, std::istream& standardInput) : name(inputName) {
  if (name == "-") {
    buffer = std::make_unique<Buffer>(name, -1, &standardInput);
    // Nothing reads std::cin before: its buffer holds no byte of the input.
    if (&standardInput == &std::cin) buffer->ReadDescriptorZero();
  } else {
    // A directory opens and then fails to read, or reads as empty: refuse it
    // by name first.
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) throw Error(name, "is a directory");
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Error(name, "cannot be opened");
    try {
      buffer = std::make_unique<Buffer>(name, fd, nullptr);
    } catch (...) {  // the buffer owns the file only once it exists
      ::close(fd);
      throw;
    }
  }
  buffer->Start();
  stream = std::make_unique<std::istream>(buffer.get());
  stream->exceptions(std::ios::badbit);
}

InputSource::~InputSource() = default;

std::istream& InputSource::Stream() { return *stream; }

bool InputSource::IsGzip() const { return buffer->gzip; }
