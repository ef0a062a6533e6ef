/*
 * Checks the matching of DOS masks against 8.3 names. Stem and extension are compared as separate
 * fields of eight and three characters, without regard to case, and a table pairs masks with names
 * for each rule.
 */
#include <gtest/gtest.h>

#include "dosfs.h"

using dosfs::mask_matches;

namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  bool matches;
};

}  // namespace

TEST(DosfsMask, MatchesOnTheEightAndThreeFields) {
  // Short fields count as padded with blanks. "A?" therefore matches "A", whose second place is
  // blank, but not "ABC", where the mask has a blank in the third place. Likewise "*" alone leaves
  // the extension blank and refuses FOO.ANS.
  const MaskCase cases[] = {
      {"*.ANS", "FOO.ANS", true},
      {"*.ANS", "foo.ans", true},
      {"*.ans", "FOO.ANS", true},
      {"*.ANS", "FOO", false},
      {"*.ANS", "FOO.ANSI", false},      // not an 8.3 name
      {"*.ANS", "FOO.AN", false},
      {"*.ANS", "FOO.TXT", false},
      {"*", "FOO", true},                // only names without an extension
      {"*", "FOO.ANS", false},
      {"*.", "FOO", true},
      {"*.*", "FOO.ANS", true},
      {"*.*", "FOO", true},
      {"*.*", "12345678.123", true},
      {"A?.ANS", "A.ANS", true},         // ? matches the padding
      {"A?.ANS", "AB.ANS", true},
      {"A?.ANS", "ABC.ANS", false},
      {"????????.???", "X.Y", true},
      {"A*B.ANS", "AXYZ.ANS", true},     // what follows * in its field is ignored
      {"FOO*.*", "FOOBAR.TXT", true},
      {"FOO*.*", "FOBAR.TXT", false},
      {"*.A*", "FOO.ASC", true},
      {"*.A*", "FOO", false},
      {"FOO.ANS", "foo.ans", true},
      {"FOO.ANS", "FOO.AN", false},
      {"LONGNAME1.ANS", "LONGNAME.ANS", true},  // mask characters past a field are dropped
      {"LONGNA~1.ANS", "LONGNA~1.ANS", true},
      {"", "FOO", false},
      {"*.ANS", "", false},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(mask_matches(c.mask, c.name), c.matches) << c.mask << " vs " << c.name;
  }
}

TEST(DosfsMask, NullArgumentsMatchNothing) {
  EXPECT_FALSE(mask_matches(nullptr, "FOO"));
  EXPECT_FALSE(mask_matches("*.*", nullptr));
}
