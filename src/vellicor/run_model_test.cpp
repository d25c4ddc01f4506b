/*
 * Checks the full text of the matrix-name warning and the names that must get none, including one
 * that becomes a file's name once the working directory changes.
 */
#include "vellicor/run_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

TEST(MatrixNameHint, OnlyForACatalogueNameInAnotherCase) {
  const std::string hint = "vellicor: warning: matrix names are lower case: did you mean ";
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  // "Pam250CDI" lower-cases to a catalogue name and gets the hint; "BLOSUM63" lower-cases to none,
  // and "blosum62" is already right, so both stay silent.
  for (const Case& c :
       {Case{"BLOSUM62", hint + "blosum62? (see --list-matrices)"},
        Case{"Pam250CDI", hint + "pam250cdi? (see --list-matrices)"}, Case{"blosum62", std::nullopt},
        Case{"BLOSUM63", std::nullopt}, Case{"nosuchmatrix", std::nullopt}, Case{"", std::nullopt}})
    EXPECT_EQ(MatrixNameHint(c.name), c.expected) << c.name;
}

TEST(MatrixNameHint, NoneForAFileOfThatName) {
  const auto directory = std::filesystem::temp_directory_path() / "vellicor_hint_test";
  std::filesystem::create_directories(directory);
  const auto file = directory / "BLOSUM62";
  std::ofstream(file) << "#\n";
  EXPECT_EQ(MatrixNameHint(file.string()), std::nullopt);  // a path, never a catalogue spelling
  // The working directory belongs to the whole process, so it is restored before the directory is
  // removed; EXPECT_EQ carries on after a failure, so the restore still runs.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  EXPECT_EQ(MatrixNameHint("BLOSUM62"), std::nullopt);  // read as the matrix file it names
  std::filesystem::current_path(cwd);
  std::filesystem::remove_all(directory);
}
