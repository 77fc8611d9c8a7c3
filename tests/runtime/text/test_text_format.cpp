// The formatter: placeholders, argument selection, conversions, flags, and
// the bounds on huge widths and long pieces.
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "text_fixture.h"

namespace {

// One table row: the format, the positional arguments, the named (name, value) pairs and the exact
// expected output.
struct FormatCase {
  const char* format;
  std::vector<Arg> positional;
  std::vector<NamedArg> named;
  const char* expected;
};

// googletest calls this to print a parameter in failure output; it shows only the format.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << '"' << c.format << '"'; }

// Each row of the INSTANTIATE_TEST_SUITE_P tables below becomes one run of FormatsAsExpected with
// the RuntimeTest setup.
class FormatTable : public RuntimeTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTable, FormatsAsExpected) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(format_with(c.format, c.positional, c.named), c.expected);
}

// Float infinity and quiet NaN inputs for the conversion rows.
const float inf = std::numeric_limits<float>::infinity();
const float nan = std::numeric_limits<float>::quiet_NaN();

// %% prints one percent sign, a lone % or unclosed %( at the end prints nothing, and a missing
// argument prints undefined. With no positional arguments, plain %s reads the named 0 and 1. In
// the mixed row the first %s takes positional a; the second finds no positional left and takes
// named 1, so named 0 is never used.
INSTANTIATE_TEST_SUITE_P(Placeholders, FormatTable,
                         ::testing::Values(FormatCase{"plain text", {}, {}, "plain text"}, FormatCase{"", {}, {}, ""},
                                           FormatCase{"100%%", {}, {}, "100%"},
                                           FormatCase{"a%%b%s", {S("x")}, {}, "a%bx"},
                                           FormatCase{"%%%s%%", {S("x")}, {}, "%x%"}, FormatCase{"abc%", {}, {}, "abc"},
                                           FormatCase{"abc%(", {}, {}, "abc"},
                                           FormatCase{"%s and %s", {S("a")}, {}, "a and undefined"},
                                           FormatCase{"%s and %s", {}, {{"0", S("x")}, {"1", S("y")}}, "x and y"},
                                           FormatCase{"%s %s", {S("a")}, {{"0", S("no")}, {"1", S("b")}}, "a b"},
                                           FormatCase{"%s", {}, {}, "undefined"}));

// %(n) counts positional arguments from 1, so %(2)d with 1 and 2 prints 2. A named argument of the
// same name is looked up first, as %(0) giving z and %(3) giving q show. A named placeholder uses
// up no positional one, so in %(x)s %s %s the plain ones still get p and q. A name left unclosed
// at the end is still read, and an empty or unknown name prints undefined.
INSTANTIATE_TEST_SUITE_P(
    NamedAndNumbered, FormatTable,
    ::testing::Values(FormatCase{"%(1)s-%(2)s", {S("a"), S("b")}, {}, "a-b"},
                      FormatCase{"%(0)s", {S("a")}, {{"0", S("z")}}, "z"},
                      FormatCase{"%(3)s", {S("a"), S("b")}, {{"3", S("q")}}, "q"},
                      FormatCase{"%(12)s", {S("a"), S("b")}, {}, "undefined"},
                      FormatCase{"%(2)d", {I(1), I(2)}, {}, "2"}, FormatCase{"%(name)s", {}, {{"name", I(5)}}, "5"},
                      FormatCase{"x%(name", {}, {{"name", S("v")}}, "xv"},
                      FormatCase{"%(x)s %s %s", {S("p"), S("q")}, {{"x", S("n")}}, "n p q"},
                      FormatCase{"%(missing)s", {}, {{"other", S("o")}}, "undefined"},
                      FormatCase{"%()s", {}, {{"a", S("o")}}, "undefined"},
                      FormatCase{"%(a)5d|%(a)-5d|", {}, {{"a", I(42)}}, "   42|42   |"},
                      FormatCase{"%(long_argument_name)s", {}, {{"long_argument_name", S("ok")}}, "ok"}));

// %d truncates floats toward zero, turns out-of-range and NaN floats into the 32-bit minimum,
// reads null as 0 and parses strings. %x prints the unsigned 32-bit pattern, so -1 gives ffffffff,
// and %s prints floats as %g would. c and o are not conversion letters here: the argument prints
// as %s and the letter stays as text, giving Ac and 8o.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatTable,
    ::testing::Values(FormatCase{"%d", {I(-17)}, {}, "-17"}, FormatCase{"%i", {I(8)}, {}, "8"},
                      FormatCase{"%x", {I(255)}, {}, "ff"}, FormatCase{"%X", {I(255)}, {}, "FF"},
                      FormatCase{"%x", {I(-1)}, {}, "ffffffff"}, FormatCase{"%d", {F(2.7f)}, {}, "2"},
                      FormatCase{"%d", {F(-2.7f)}, {}, "-2"}, FormatCase{"%d", {F(1e20f)}, {}, "-2147483648"},
                      FormatCase{"%d", {F(nan)}, {}, "-2147483648"}, FormatCase{"%d", {N()}, {}, "0"},
                      FormatCase{"%d", {S("12")}, {}, "12"}, FormatCase{"%d", {S("-7")}, {}, "-7"},
                      FormatCase{"%.2f", {I(1)}, {}, "1.00"}, FormatCase{"%f", {F(0.5f)}, {}, "0.500000"},
                      FormatCase{"%e", {F(1.5f)}, {}, "1.500000e+00"}, FormatCase{"%E", {F(1.5f)}, {}, "1.500000E+00"},
                      FormatCase{"%g", {F(1e8f)}, {}, "1e+08"}, FormatCase{"%G", {F(1e-10f)}, {}, "1E-10"},
                      FormatCase{"%g", {I(3)}, {}, "3"}, FormatCase{"%f", {N()}, {}, "0.000000"},
                      FormatCase{"%g", {S("2.5")}, {}, "2.5"}, FormatCase{"%f", {F(inf)}, {}, "inf"},
                      FormatCase{"%g", {F(-inf)}, {}, "-inf"}, FormatCase{"%f", {F(nan)}, {}, "nan"},
                      FormatCase{"%s", {N()}, {}, "null"}, FormatCase{"%s", {U()}, {}, "undefined"},
                      FormatCase{"%s", {B(true)}, {}, "true"}, FormatCase{"%s", {B(false)}, {}, "false"},
                      FormatCase{"%s", {I(-3)}, {}, "-3"}, FormatCase{"%s", {F(1.5f)}, {}, "1.5"},
                      FormatCase{"%s", {F(1e8f)}, {}, "1e+08"}, FormatCase{"%s", {F(inf)}, {}, "inf"},
                      FormatCase{"%s|%s", {S(""), S("longer text")}, {}, "|longer text"},
                      FormatCase{"%c", {S("A")}, {}, "Ac"}, FormatCase{"%o", {I(8)}, {}, "8o"}));

// Plain %d and %i without flags, width or precision, next to literal text.
INSTANTIATE_TEST_SUITE_P(
    BareDecimals, FormatTable,
    ::testing::Values(FormatCase{"key%d", {I(0)}, {}, "key0"},
                      FormatCase{"%d", {I(std::numeric_limits<int32_t>::min())}, {}, "-2147483648"},
                      FormatCase{"%i", {I(std::numeric_limits<int32_t>::max())}, {}, "2147483647"},
                      FormatCase{"<%d%i>", {I(12), I(-3)}, {}, "<12-3>"}, FormatCase{"%d%%", {I(100)}, {}, "100%"},
                      FormatCase{"%d", {}, {}, "0"}, FormatCase{"%i", {F(-2.7f)}, {}, "-2"},
                      FormatCase{"a%(n)db", {}, {{"n", I(-40)}}, "a-40b"}));

// Width and precision are ignored for %s, and %.d of zero prints nothing, as in C. At most twenty
// characters are read before the letter. Twenty 9s leave d as text after 42. With twenty-two zeros
// the first twenty end the specifier, so 42 is followed by the text 00d.
INSTANTIATE_TEST_SUITE_P(
    WidthPrecisionFlags, FormatTable,
    ::testing::Values(FormatCase{"%5s", {S("ab")}, {}, "ab"}, FormatCase{"%-5.1s", {S("ab")}, {}, "ab"},
                      FormatCase{"%5d", {I(42)}, {}, "   42"}, FormatCase{"%-5d|", {I(5)}, {}, "5    |"},
                      FormatCase{"%05d", {I(42)}, {}, "00042"}, FormatCase{"%05d", {I(-42)}, {}, "-0042"},
                      FormatCase{"%+d", {I(5)}, {}, "+5"}, FormatCase{"% d", {I(42)}, {}, " 42"},
                      FormatCase{"%#x", {I(255)}, {}, "0xff"}, FormatCase{"%#X", {I(255)}, {}, "0XFF"},
                      FormatCase{"%.3d", {I(7)}, {}, "007"}, FormatCase{"%.d", {I(0)}, {}, ""},
                      FormatCase{"%5.1f", {F(3.14159f)}, {}, "  3.1"},
                      FormatCase{"%-8.2e|", {F(250.0f)}, {}, "2.50e+02|"}, FormatCase{"%+.0f", {F(2.0f)}, {}, "+2"},
                      FormatCase{"%#.0f", {F(2.0f)}, {}, "2."}, FormatCase{"%#g", {F(1.0f)}, {}, "1.00000"},
                      FormatCase{"%010.3f", {F(-1.5f)}, {}, "-00001.500"},
                      FormatCase{"%-+08d|", {I(3)}, {}, "+3      |"},
                      // The specifier ends at the end of the format: no letter, text.
                      FormatCase{"%5", {S("ab")}, {}, "ab"}, FormatCase{"%5.", {I(42)}, {}, "42"},
                      // 19 flags still read the letter; 20 end the specifier before it.
                      FormatCase{"%                   d", {I(42)}, {}, " 42"},
                      FormatCase{"%                    d", {I(42)}, {}, "42d"},
                      FormatCase{"%99999999999999999999d", {I(42)}, {}, "42d"},
                      FormatCase{"%0000000000000000000000d", {I(42)}, {}, "4200d"}));

// The expected results of FormatSpec::parse for one specifier text: length of the stored text,
// width, precision, letter and characters consumed.
struct SpecCase {
  const char* text;
  int32_t length;
  int32_t width;
  int32_t precision;
  char letter;
  int32_t consumed;
};

TEST(FormatSpecParse, ReadsFlagsWidthPrecisionAndLetter) {
  constexpr int32_t max = std::numeric_limits<int32_t>::max();
  // The stored length leaves out the letter. An unknown letter such as c is replaced by s and not
  // consumed. Widths and precisions past the int32_t range pin at its maximum. A twenty-character
  // run with no letter reads as s.
  const SpecCase cases[] = {
      {"d", 0, 0, 0, 'd', 1},
      {"5.2f", 3, 5, 2, 'f', 4},
      {"-+ #012.3e", 9, 12, 3, 'e', 10},
      {".X", 1, 0, 0, 'X', 2},
      {"5c", 1, 5, 0, 's', 1},
      {"99999999999d", 11, max, 0, 'd', 12},
      {"1.99999999999f", 13, 1, max, 'f', 14},
      {"2147483647d", 10, max, 0, 'd', 11},
      {"2147483648d", 10, max, 0, 'd', 11},
      {"12345678901234567890d", 20, max, 0, 's', 20},
  };
  for (const SpecCase& c : cases) {
    std::string_view text = c.text;
    FormatSpec spec;
    // parse returns the position just past what it read, which is checked against consumed.
    const char* end = FormatSpec::parse(text.data(), text.data() + text.size(), spec);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(spec.length, c.length);
    EXPECT_EQ(std::string(spec.text), std::string(text.substr(0, static_cast<std::size_t>(c.length))));
    EXPECT_EQ(spec.width, c.width);
    EXPECT_EQ(spec.precision, c.precision);
    EXPECT_EQ(spec.letter, c.letter);
    EXPECT_EQ(end - text.data(), c.consumed);
  }
}

// Widths and precisions beyond what an int holds are pinned instead of
// wrapping, and the printed piece is cut at MAX_PIECE characters while the
// rest of the format goes on.
class FormatBounds : public RuntimeTest {};

TEST_F(FormatBounds, HugeWidthsSaturateAndPiecesAreCut) {
  // The %253d to %256d rows agree only if MAX_PIECE is 254: %253d fits whole, %254d fills the
  // piece exactly, and %255d loses its last digit.
  const std::string spaces(MAX_PIECE, ' ');
  struct Case {
    const char* format;
    Arg value;
    std::string expected;
  };
  // Each row uses one argument. Saturated widths still print just MAX_PIECE characters, and zero
  // padding keeps the minus sign first. [%300s] prints ab untouched because %s ignores width.
  const Case cases[] = {
      {"%99999999999d", I(42), spaces},
      {"%2147483648d", I(42), spaces},
      {"%2147483647d", I(42), spaces},
      {"%-99999999999d|", I(42), "42" + std::string(MAX_PIECE - 2, ' ') + "|"},
      {"%.99999999999f", I(1), "1." + std::string(MAX_PIECE - 2, '0')},
      {"%9999999999.9999999e", F(2.0f), spaces},
      {"%0300d", I(-42), "-" + std::string(MAX_PIECE - 1, '0')},
      {"%.300d", I(42), std::string(MAX_PIECE, '0')},
      {"%300d", I(42), spaces},
      {"%256d", I(42), std::string(MAX_PIECE, ' ')},
      {"%255d", I(42), std::string(MAX_PIECE - 1, ' ') + "4"},
      {"%254d", I(42), std::string(MAX_PIECE - 2, ' ') + "42"},
      {"%253d", I(42), std::string(MAX_PIECE - 3, ' ') + "42"},
      {"[%300s]", S("ab"), "[ab]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(format_with(c.format, {c.value}), c.expected);
  }
}

// For widths and precisions the C library can still print, the bounded piece
// must equal the first MAX_PIECE characters of the unbounded one.
TEST_F(FormatBounds, BoundedPiecesMatchTheUnboundedPrefix) {
  struct Case {
    const char* c_format;
    bool integer;
    float value;
  };
  // Every row prints more than MAX_PIECE characters through C, yet fits in the 20000-byte buffer.
  const Case cases[] = {
      {"%5000d", true, -12345},         {"%-5000x", true, 255},        {"%.3000d", true, 7},
      {"%.1500f", false, 0.1f},         {"%.1500e", false, 3.0e-38f},  {"%5000.2000f", false, -1.0f},
      {"%-4500.1200g", false, 1e30f},   {"%#.3000g", false, 1.0f / 3}, {"%.2000f", false, 1.4e-45f},
      {"%04200.1105f", false, 3.0e38f},
  };
  std::vector<char> big(20000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c_format);
    // Float values are widened to double because C varargs pass a double for %f, %e and %g.
    int n = c.integer ? std::snprintf(big.data(), big.size(), c.c_format, static_cast<int>(c.value))
                      : std::snprintf(big.data(), big.size(), c.c_format, static_cast<double>(c.value));
    // A row whose C output fits within MAX_PIECE would not test the cut, and one that filled big
    // would be truncated by snprintf, so either case stops the test.
    ASSERT_GT(n, static_cast<int>(MAX_PIECE));
    ASSERT_LT(n, static_cast<int>(big.size()));
    std::string expected(big.data(), MAX_PIECE);
    // Integer rows pass the value truncated to int32_t, the same int given to snprintf; float rows
    // pass the float itself.
    Arg arg = c.integer ? I(static_cast<int32_t>(c.value)) : F(c.value);
    EXPECT_EQ(format_with(c.c_format, {arg}), expected);
  }
}

}  // namespace
