/*
 * Checks the message's starting value, its cut at a newline or at 1023 characters, and its printed
 * form.
 */
#include "exceptions/exception_base.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(ExceptionBase, DefaultIsEmpty) { EXPECT_EQ(ExceptionBase().Message(), ""); }

TEST(ExceptionBase, SetMessageKeepsFirstLineOnly) {
  ExceptionBase error;
  std::stringstream text;
  text << "first line\nsecond line";
  error.SetMessage(text);
  EXPECT_EQ(error.Message(), "first line");
}

TEST(ExceptionBase, SetMessageCutsAt1023Characters) {
  ExceptionBase error;
  std::stringstream text;
  // There is no newline, so getline takes all 2000 characters and the length limit alone shortens
  // them.
  text << std::string(2000, 'x');
  error.SetMessage(text);
  EXPECT_EQ(error.Message(), std::string(1023, 'x'));
}

TEST(ExceptionBase, StreamsMessageAndNewline) {
  std::ostringstream out;
  out << ExceptionBase("boom");
  EXPECT_EQ(out.str(), "boom\n");
}
