#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dosfs.h"
#include "dosfs_alias.h"

using namespace dosfs;

namespace {

struct ValidCase {
  const char* name;
  bool valid;
};

// The aliases a table gives out for `names` in order, after reserving `valid`.
std::vector<std::string> aliases_of(const std::vector<std::string>& valid,
                                    const std::vector<std::string>& names) {
  AliasTable t;
  for (const std::string& v : valid) alias_table_reserve(t, v);
  std::vector<std::string> out;
  for (const std::string& n : names) {
    char alias[kMaxName83 + 1];
    out.push_back(alias_table_assign(t, n, alias) ? alias : "<none>");
  }
  return out;
}

}  // namespace

TEST(DosfsAlias, ValidEightThreeNames) {
  const ValidCase cases[] = {
      {"FOO.ANS", true},       {"foo.ans", true},       {"A", true},
      {"12345678.123", true},  {"123456789", false},    {"1234567.1234", false},
      {"FOO.", false},         {".ANS", false},         {"", false},
      {"A.B.C", false},        {"LONG NAM.ANS", false}, {"A+B.ANS", false},
      {"A,B", false},          {"A[1].ANS", false},     {"tab\t.ans", false},
      {"caf\xe9.ans", false},  {"FOO~1.ANS", true},     {"!#$%&'()", true},
      {"-@^_`{}~.X", true},    {"A*.ANS", false},       {"A?.ANS", false},
      {"A:B", false},          {"A\\B", false},         {"A\"B", false},
  };
  for (const ValidCase& c : cases) EXPECT_EQ(is_valid_83(c.name), c.valid) << c.name;
}

TEST(DosfsAlias, AliasesTakeStemAndExtensionOfTheLongName) {
  EXPECT_EQ(aliases_of({}, {"long name art.ans"}), std::vector<std::string>{"LONGNA~1.ANS"});
  EXPECT_EQ(aliases_of({}, {"a.b.c.longext"}), std::vector<std::string>{"ABC~1.LON"});
  EXPECT_EQ(aliases_of({}, {"readme-first-please"}), std::vector<std::string>{"README~1"});
  EXPECT_EQ(aliases_of({}, {"  +++.ans"}), std::vector<std::string>{"_~1.ANS"});
  EXPECT_EQ(aliases_of({}, {"x.a b+c"}), std::vector<std::string>{"X~1.ABC"});
  EXPECT_EQ(aliases_of({}, {"caf\xe9 au lait.txt"}), std::vector<std::string>{"CAFAUL~1.TXT"});
  EXPECT_EQ(aliases_of({}, {"trailing."}), std::vector<std::string>{"TRAILI~1"});
}

TEST(DosfsAlias, EqualStemsCountUpAndAvoidValidNames) {
  EXPECT_EQ(aliases_of({}, {"long name art.ans", "long name art 2.ans", "LongNameOther.ans"}),
            (std::vector<std::string>{"LONGNA~1.ANS", "LONGNA~2.ANS", "LONGNA~3.ANS"}));
  // A valid FOO~1.ANS anywhere in the directory pushes the alias to ~2, in any case.
  EXPECT_EQ(aliases_of({"foo~1.ans"}, {"f o o.ans"}), std::vector<std::string>{"FOO~2.ANS"});
  // Another extension is another stem.
  EXPECT_EQ(aliases_of({}, {"long name.ans", "long name.txt"}),
            (std::vector<std::string>{"LONGNA~1.ANS", "LONGNA~1.TXT"}));
}

TEST(DosfsAlias, TwoDigitNumbersCutTheStemAndStillNeverRepeat) {
  std::vector<std::string> names;
  for (int i = 0; i < 11; ++i) names.push_back("abcdefg " + std::to_string(i) + ".ans");
  for (int i = 0; i < 11; ++i) names.push_back("abcdeXg " + std::to_string(i) + ".ans");
  std::vector<std::string> got = aliases_of({"ABCDE~12.ANS"}, names);
  EXPECT_EQ(got[0], "ABCDEF~1.ANS");
  EXPECT_EQ(got[8], "ABCDEF~9.ANS");
  EXPECT_EQ(got[9], "ABCDE~10.ANS");
  EXPECT_EQ(got[10], "ABCDE~11.ANS");
  EXPECT_EQ(got[11], "ABCDEX~1.ANS");
  EXPECT_EQ(got[20], "ABCDE~13.ANS");  // 10 and 11 are the other stem's, 12 a valid name
  EXPECT_EQ(got[21], "ABCDE~14.ANS");
  std::vector<std::string> sorted = got;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(DosfsAlias, ThousandsOfSimilarStemsGetDistinctValidAliases) {
  // Stems that agree in their first 4 characters meet again at three-digit numbers.
  std::vector<std::string> valid = {"ABCD~100.TXT", "ABCDE~10.TXT", "ABCDEF~1.TXT"};
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    names.push_back("abcdef " + std::to_string(i) + ".txt");
    names.push_back("abcdxy " + std::to_string(i) + ".txt");
    names.push_back("abcd zz " + std::to_string(i) + ".txt");
  }
  std::vector<std::string> got = aliases_of(valid, names);
  std::vector<std::string> all = got;
  all.insert(all.end(), valid.begin(), valid.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (const std::string& a : got) EXPECT_TRUE(is_valid_83(a)) << a;
  EXPECT_EQ(got[0], "ABCDEF~2.TXT");
  EXPECT_EQ(got[2], "ABCDZZ~1.TXT");
  // Up to two digits each stem has its own numbers: 8 + 89 for ABCDEF (~1 and ABCDE~10
  // are valid names), 99 each for the others. Then all three share ABCD~100-999 (899 free)
  // and ABC~1000 on: the last of the 4500 names is number 4500 - 97 - 99 - 99 - 899 + 999.
  EXPECT_EQ(got.back(), "ABC~4305.TXT");
}
