// Token kinds, punctuators, numbers, quoted texts, comments and blank flags.
#include <cmath>
#include <cstring>
#include <limits>

#include "compiler/token_reader.h"
#include "parse_fixture.h"
#include "runtime/text/identifiers.h"

namespace {

// The result of lexing a whole text: printed tokens for comparison, error keys read from the
// source, and the raw token values for checks on kind, payload and flags.
struct Lexed {
  std::string tokens;  // space-separated printed tokens, up to the end token
  std::vector<std::string> errors;
  std::vector<ScriptValue> values;  // the tokens themselves
};

class TokenTest : public ParseTest {
 protected:
  // Identifiers print as their name, keywords as "kw:word", integers as
  // "i<value>", floats as "f<value>", punctuators as their characters.
  static Lexed lex(std::string_view text) {
    Lexed out;
    ScriptValue source = source_of(text);
    // The reader is made over the source value. Lexical errors are recorded on the source and read
    // back through Executor::from_value after the loop.
    ScriptValue reader_value = TokenReader::make(source);
    TokenReader* reader = TokenReader::from_value(reader_value);
    // The 200-token cap ends the loop even if a reader never yields the end token, so a fault
    // fails the test instead of hanging it.
    for (int guard = 0; guard < 200; ++guard) {
      ScriptValue t = reader->read_token();
      if (is_end_token(t)) break;
      out.values.push_back(t);
      if (!out.tokens.empty()) out.tokens += ' ';
      switch (token_kind(t)) {
        case TOKEN_IDENTIFIER:
          // An identifier's name comes from read_name, called right after its token and before the
          // next read_token.
          out.tokens += string_view_of(reader->read_name());
          break;
        case TOKEN_KEYWORD:
          // A keyword's payload indexes the predefined identifier table, which gives back the
          // word.
          out.tokens += std::string("kw:") + predefined_identifier_name(token_payload(t));
          break;
        case TOKEN_INT:
          out.tokens += "i" + std::to_string(token_int(t));
          break;
        case TOKEN_FLOAT: {
          char buffer[64];
          // "%g" prints 1500.0 as "1500" and 0.25 as "0.25", which keeps the expected strings
          // short.
          std::snprintf(buffer, sizeof buffer, "f%g", static_cast<double>(token_float(t)));
          out.tokens += buffer;
          break;
        }
        case TOKEN_PUNCT:
          out.tokens += punct_text(token_payload(t));
          break;
      }
    }
    out.errors = error_keys(Executor::from_value(source));
    return out;
  }

  static float float_of(std::string_view text) {
    Lexed l = lex(text);
    EXPECT_EQ(l.values.size(), 1u) << text;
    EXPECT_TRUE(l.errors.empty()) << text;
    // Returns 0 when nothing was lexed, so a failed case reports through the expectations above
    // instead of reading an empty vector.
    return l.values.empty() ? 0.0f : token_float(l.values[0]);
  }
};

TEST_F(TokenTest, TokenSequences) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  // The reader takes the longest punctuator that matches, so ">>>=" comes before ">>=". "!is" and
  // "!in" count only when no identifier character follows, which splits "x!isy" into "!" and
  // "isy". "_" is a token of its own, and single-quoted text lexes as one identifier. "#!" starts
  // a line comment while "#" alone is punctuation. "07" is decimal 7, "1..x" keeps the range, and
  // "1e+2" is not an exponent.
  const Case cases[] = {
      {"a>>=1", "a >>= i1"},
      {"a<<=1", "a <<= i1"},
      {"a>>>=1", "a >>>= i1"},
      {"a>>>b>>c>=d>e", "a >>> b >> c >= d > e"},
      {"x!isy", "x ! isy"},
      {"x !is y", "x !is y"},
      {"x!in y !inz", "x !in y ! inz"},
      {"a!==b!=c!d", "a !== b != c ! d"},
      {"a===b==c=d", "a === b == c = d"},
      {"a::?b::c:d", "a ::? b :: c : d"},
      {"a&=b&&c&d", "a &= b && c & d"},
      {"a|=b||c|d", "a |= b || c | d"},
      {"a++ +=b+c", "a ++ += b + c"},
      {"a-- -=b-c", "a -- -= b - c"},
      {"a%=b*=c^=d~=e/=f", "a %= b *= c ^= d ~= e /= f"},
      {"a%b*c^d~e/f", "a % b * c ^ d ~ e / f"},
      {"1..2 1..<2 1<..2 1<..<2", "i1 .. i2 i1 ..< i2 i1 <.. i2 i1 <..< i2"},
      {"f(...r) a.?b a.b", "f ( ... r ) a .? b a . b"},
      {"<<< <= <", "<< < <= <"},
      {"( ) [ ] { } , ; ? _ \" # @ $ `", "( ) [ ] { } , ; ? _ \" # @ $ `"},
      {"_x", "_ x"},
      {"'any text' 'a''b'", "any text a b"},
      {"if for else fun method do while continue break fiber",
       "kw:if kw:for kw:else kw:fun kw:method kw:do kw:while kw:continue kw:break kw:fiber"},
      {"yield return once null undefined false true xylo try catch finally throw",
       "kw:yield kw:return kw:once kw:null kw:undefined kw:false kw:true kw:xylo kw:try kw:catch kw:finally kw:throw"},
      {"class callee this dofun is in assert nobreak switch case default singleton",
       "kw:class kw:callee kw:this kw:dofun kw:is kw:in kw:assert kw:nobreak kw:switch kw:case kw:default "
       "kw:singleton"},
      {"public protected private keyword_end iff If", "kw:public kw:protected kw:private keyword_end iff If"},
      {"a // line\nb /* block\n */ c #! shebang\nd # e", "a b c d # e"},
      {"a//x\r\nb", "a b"},
      {"\xE3\x81\x82x \xE3\x81\x84_1", "\xE3\x81\x82x \xE3\x81\x84_1"},
      {"1_000 0x1F 0o17 0b1_0000 0xff 0B11 0X1f", "i1000 i31 i15 i16 i255 i3 i31"},
      {"1.5 .5 2f 1.5e3f 2.5E-1 1e+2", "f1.5 f0.5 f2 f1500 f0.25 i1 e + i2"},
      {"0 00 07 1..x", "i0 i0 i7 i1 .. x"},
  };
  for (const Case& c : cases) {
    Lexed l = lex(c.text);
    EXPECT_EQ(l.tokens, c.tokens) << c.text;
  }
}

// The first character goes in the lowest byte. For "!=", '!' is 0x21 and '=' is 0x3D, giving
// 0x3D21. punct_code must produce the same value as the token payload.
TEST_F(TokenTest, PunctuatorCodesArePackedLittleEndian) {
  struct Case {
    const char* text;
    uint32_t code;
  };
  const Case cases[] = {{"!=", 0x3D21},    {"<..<", 0x3C2E2E3C}, {">>>=", 0x3D3E3E3E}, {"!is", 0x736921},
                        {"::?", 0x3F3A3A}, {"...", 0x2E2E2E},    {"..<", 0x3C2E2E},    {"<..", 0x2E2E3C},
                        {"|=", 0x3D7C},    {"||", 0x7C7C},       {"(", '('},           {"\"", '"'}};
  for (const Case& c : cases) {
    Lexed l = lex(c.text);
    ASSERT_EQ(l.values.size(), 1u) << c.text;
    EXPECT_EQ(token_kind(l.values[0]), TOKEN_PUNCT);
    EXPECT_EQ(token_payload(l.values[0]), c.code) << c.text;
    EXPECT_EQ(punct_code(c.text), c.code);
  }
}

TEST_F(TokenTest, LexicalErrorsWithTheirLines) {
  struct Case {
    const char* text;
    const char* tokens;
    const char* errors;
  };
  const Case cases[] = {
      {"1e5", "i1 e5", "1:XCE1015"},        {"0O7", "i0 O7", "1:XCE1015"},
      {"\n0x1g", "i1 g", "2:XCE1015"},      {"0b102", "i2 i2", "1:XCE1015"},
      {"1.5e", "f1.5", "1:XCE1014"},        {"1.5e+x", "f1.5 x", "1:XCE1014 1:XCE1010"},
      {"1.5fx", "f1.5 x", "1:XCE1010"},     {"a /* open\n\n", "a", "3:XCE1021"},
      {"a <.b", "a <.. b", "1:XCE1001"},    {"a <.<b", "a <..< b", "1:XCE1001"},
      {"'open\nx", "open\nx", "2:XCE1011"},
  };
  for (const Case& c : cases) {
    Lexed l = lex(c.text);
    EXPECT_EQ(l.tokens, c.tokens) << c.text;
    EXPECT_EQ(errors_text(l.errors), c.errors) << c.text;
  }
}

TEST_F(TokenTest, IntegerSuffixErrorNamesTheBase) {
  ScriptValue source = source_of("0x1fz");
  ScriptValue reader_value = TokenReader::make(source);
  TokenReader* reader = TokenReader::from_value(reader_value);
  // The suffix "z" is reported as an error, yet the value 31 from "0x1f" is still returned.
  EXPECT_EQ(token_int(reader->read_token()), 31);
  Executor* s = Executor::from_value(source);
  ASSERT_EQ(s->error_count(), 1);
  ASSERT_EQ(s->error(0).args.size(), 1u);
  EXPECT_STREQ(s->error(0).args[0].name, "n");
  // The single argument, named "n", carries the base of the literal, 16 for "0x".
  EXPECT_EQ(s->error(0).args[0].value.as_int(), 16);
}

TEST_F(TokenTest, DecimalAndOtherBasesWrapAt32Bits) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Values keep only their low 32 bits, and no error is reported. 2147483648 is 2^31 and reads as
  // INT32_MIN, 4294967296 is 2^32 and reads as 0, and 0x1_0000_0001 is 2^32 + 1 and reads as 1.
  const Case cases[] = {
      {"2147483647", std::numeric_limits<int32_t>::max()},
      {"2147483648", std::numeric_limits<int32_t>::min()},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"0xFFFFFFFF", -1},
      {"0x1_0000_0001", 1},
      {"0b11111111111111111111111111111110", -2},
  };
  for (const Case& c : cases) {
    Lexed l = lex(c.text);
    ASSERT_EQ(l.values.size(), 1u) << c.text;
    EXPECT_EQ(token_int(l.values[0]), c.value) << c.text;
    EXPECT_TRUE(l.errors.empty()) << c.text;
  }
}

// The integer part and the fraction are rounded to single precision digit
// by digit, and the exponent is applied in double and rounded once.
TEST_F(TokenTest, FloatLiteralsRoundStepByStep) {
  EXPECT_EQ(float_of("0.1"), 0.1f);
  EXPECT_EQ(float_of("1.5e3"), 1500.0f);
  // 3.4 is rounded to single before the scaling: 3.4f * 1e38 lies above
  // the float nearest to 3.4e38.
  EXPECT_EQ(float_of("3.4e38"), std::nextafter(3.4e38f, std::numeric_limits<float>::infinity()));
  // 16777217 is 2^24 + 1, which a float cannot hold; it rounds to 2^24.
  EXPECT_EQ(float_of("16777217.0"), 16777216.0f);
  // 1677721 6 1: the 16777216 already rounded, times ten plus one, rounds
  // down to 167772160; the nearest float to the whole number is 167772176.
  EXPECT_EQ(float_of("167772171.0"), 167772160.0f);
  EXPECT_EQ(float_of("3f"), 3.0f);  // "f" after the digits makes a float
  EXPECT_EQ(float_of("2.5e-1"), 0.25f);
  // 1e39 is beyond the largest float, so the result is infinity, and float_of also checks that no
  // error is reported.
  EXPECT_TRUE(std::isinf(float_of("1.0e39")));
  // Too small for a float, so it rounds to zero without an error.
  EXPECT_EQ(float_of("1.0e-50"), 0.0f);
  // Underscores are allowed in both the integer part and the fraction.
  EXPECT_EQ(float_of("1_0.2_5"), 10.25f);
}

TEST_F(TokenTest, BlankFlags) {
  Lexed spaced = lex("a + b");
  ASSERT_EQ(spaced.values.size(), 3u);
  // The flags belong to the token and record whether a blank comes directly before and after it.
  // "a" at the start of the text has none before.
  EXPECT_TRUE(token_blank_before(spaced.values[1]));
  EXPECT_TRUE(token_blank_after(spaced.values[1]));
  EXPECT_FALSE(token_blank_before(spaced.values[0]));
  EXPECT_TRUE(token_blank_after(spaced.values[0]));

  Lexed tight = lex("a+b");
  // With no blanks around it, "+" carries no flag bits at all.
  EXPECT_EQ(token_flags(tight.values[1]), 0u);

  Lexed call = lex("f (x)");
  EXPECT_TRUE(token_blank_before(call.values[1]));
  // A "(" spaced from the name but not from its content has only the before flag set.
  EXPECT_FALSE(token_blank_after(call.values[1]));

  Lexed comment = lex("a/**/b\t//c\nd");
  EXPECT_TRUE(token_blank_before(comment.values[1]));  // a comment counts as a blank
  EXPECT_TRUE(token_blank_after(comment.values[1]));
  // The tab and the line comment before d also count as a blank.
  EXPECT_TRUE(token_blank_before(comment.values[2]));
}

TEST_F(TokenTest, EndTokenRepeatsAndConsumesNothing) {
  ScriptValue source = source_of("x  ");
  ScriptValue reader_value = TokenReader::make(source);
  TokenReader* reader = TokenReader::from_value(reader_value);
  reader->read_token();
  // The identifier's name is taken before reading on, as lex does.
  reader->read_name();
  ScriptValue first_end = reader->read_token();
  EXPECT_TRUE(is_punct_token(first_end, PUNCT_END));
  // The two trailing spaces give the first end token its blank-before flag.
  EXPECT_TRUE(token_blank_before(first_end));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(is_punct_token(reader->read_token(), PUNCT_END));
  // Repeated reads of the end token leave the position at 3, the length of "x  ".
  EXPECT_EQ(Executor::from_value(source)->position(), 3u);
}

TEST_F(TokenTest, QuotedTexts) {
  struct Case {
    // The reader starts just after the opening delimiter, and read_quoted is told both delimiters.
    const char* text;  // after the opening delimiter
    int open, close;
    const char* result;
    const char* errors;
  };
  const Case cases[] = {
      {"abc\"", '"', '"', "abc", ""},
      {"a\\nb\\rc\\td\\fe\\bf\\\\g\\\"h\"", '"', '"', "a\nb\rc\td\fe\bf\\g\"h", ""},
      {"a\\xb\\'c\"", '"', '"', "a\\xb\\'c", ""},
      {"a\\\nb\"", '"', '"', "a\nb", ""},
      {"a\\\r\nb\"", '"', '"', "a\r\nb", ""},
      {"a\r\nb\rc\"", '"', '"', "a\r\nb\r\nc", ""},
      {"a(b)c)", '(', ')', "a(b)c", ""},
      {"a((b)c))x", '(', ')', "a((b)c)", ""},
      {"abc", '"', '"', "abc", "1:XCE1011"},
      {"abc\\", '"', '"', "abc", "1:XCE1011"},  // a backslash at the end stores nothing
      {"a\nb", '<', '>', "a\nb", "2:XCE1011"},
  };
  for (const Case& c : cases) {
    ScriptValue source = source_of(c.text);
    ScriptValue reader_value = TokenReader::make(source);
    TokenReader* reader = TokenReader::from_value(reader_value);
    ScriptValue text = reader->read_quoted(c.open, c.close);
    EXPECT_EQ(std::string(string_view_of(text)), std::string(c.result)) << c.text;
    EXPECT_EQ(errors_text(error_keys(Executor::from_value(source))), c.errors) << c.text;
  }
}

}  // namespace
