// The host programs' share of the table of command-line refusals that every
// program runs (tests/support/command_line_refusals.txt, which says its
// form): each row that names agecut-dos or agecut-os2, run with the
// parameters as the host's arguments, its text on the stream the row names.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/program_test.h"

namespace {

using e2e::Result;

class CommandLineRefusals : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(CommandLineRefusals);

// Strips blanks only, not tabs; text of nothing but blanks gives an empty string.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// {N*TEXT} written out.
std::string Expanded(const std::string& text) {
  // For example, "a{3*xy}b" becomes "axyxyxyb".
  static const std::regex repeat(R"(\{(\d+)\*([^}]*)\})");
  std::string result;
  auto at = text.cbegin();
  for (std::sregex_iterator i(text.begin(), text.end(), repeat), end; i != end; ++i) {
    result.append(at, (*i)[0].first);
    for (int n = std::stoi((*i)[1].str()); n > 0; --n) result += (*i)[2].str();
    at = (*i)[0].second;
  }
  // The tail after the last repeat, or the whole text when there was none.
  return result.append(at, text.cend());
}

// Compares whole words, so a row may list several programs, use the short "dos" or "os2", or say
// "all".
bool Names(const std::string& programs, const std::string& host) {
  std::istringstream words(programs);
  for (std::string word; words >> word;) {
    if (word == host || word == "all" || (word == "dos" && host == "agecut-dos") ||
        (word == "os2" && host == "agecut-os2")) {
      return true;
    }
  }
  return false;
}

TEST_P(CommandLineRefusals, EveryRowOfTheSharedTable) {
  const std::string host = IsDos() ? "agecut-dos" : "agecut-os2";
  std::ifstream table(AGECUT_COMMAND_LINE_REFUSALS);
  ASSERT_TRUE(table) << AGECUT_COMMAND_LINE_REFUSALS;
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (Trimmed(line).empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream split(line);
    // The size is tested before reading, so the fifth part stays in the stream and the text may
    // itself contain '|'.
    for (std::string field; fields.size() < 4 && std::getline(split, field, '|');) fields.push_back(Trimmed(field));
    std::string text;
    std::getline(split, text);
    text = Trimmed(text);
    ASSERT_EQ(fields.size(), 4u) << line;
    if (!Names(fields[0], host)) continue;
    ++rows;
    std::vector<std::string> parameters;
    // Expanding comes before splitting: a repeat that contains a blank, such as "{3*a }", gives
    // three parameters.
    std::istringstream words(Expanded(fields[1]));
    // Splitting at blanks cannot yield an empty word, so a pair of quotes stands for the empty
    // parameter.
    for (std::string word; words >> word;) parameters.push_back(word == "\"\"" ? "" : word);
    // Made anew for each row, so a row that wrongly deletes it does not fail the rows after it.
    e2e::MakeFile(dir / "old", e2e::LocalTime(400));
    Result result = Run(parameters);
    EXPECT_EQ(result.exitCode, std::stoi(fields[3])) << line;
    if (fields[2] == "error") {
      EXPECT_EQ(result.errors, text + "\n") << line;
      EXPECT_EQ(result.output, "") << line;
    } else {
      // The added newline lets the text match as whole lines even at the very start of the output.
      EXPECT_NE(("\n" + result.output).find("\n" + text + "\n"), std::string::npos) << line << result.output;
      EXPECT_EQ(result.errors, "") << line;
    }
    EXPECT_TRUE(e2e::Exists(dir / "old")) << line;
  }
  // Without a minimum, a table whose rows no longer name this host would pass with nothing run.
  EXPECT_GE(rows, 6);
}

}  // namespace
