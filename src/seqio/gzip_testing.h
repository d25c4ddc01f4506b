#ifndef VELLICOR_SEQIO_GZIP_TESTING_H
#define VELLICOR_SEQIO_GZIP_TESTING_H

// Compressed input for the tests of the readers.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

// One gzip member of `text`, made with zlib's deflate (gzip wrapper) at the
// given level.
inline std::string Gzip(const std::string& text, int level = Z_DEFAULT_COMPRESSION) {
  z_stream deflater{};
  EXPECT_EQ(deflateInit2(&deflater, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string packed(deflateBound(&deflater, text.size()) + 64, '\0');
  deflater.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  deflater.avail_in = static_cast<uInt>(text.size());
  deflater.next_out = reinterpret_cast<Bytef*>(packed.data());
  deflater.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
  packed.resize(deflater.total_out);
  deflateEnd(&deflater);
  return packed;
}

#endif
