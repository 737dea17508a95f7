// The host script language: what each command line becomes, and which lines
// are refused with which message.

#include <gtest/gtest.h>

#include "refhost/script.h"

namespace halmoret::refhost {
namespace {

using automation::Variant;

// Feeds script text to parseScript and checks the commands it returns or the exact message of the
// ScriptError it throws. For a text that should hold one command, this helper records a failure
// when the count differs, and at(0) throws on an empty result instead of reading past its end.
// Tests take the expected alternative out of the command's body with std::get, which throws for
// another kind of command and so fails the test. Refused lines are rows of a table run through one
// parameterized test.
Command only(std::string_view line) {
  const std::vector<Command> commands = parseScript(line, "t.hscript");
  EXPECT_EQ(commands.size(), 1u) << line;
  return commands.at(0);
}

TEST(ScriptParser, CallSplitsInterfaceAndMemberAndReadsEveryKindOfArgument) {
  const auto call = std::get<CallCommand>(only(R"(call kb clsLindquay.Timer i2:3 id &i2:0x7FFF s:"a \"b\" \\ c")").body);
  EXPECT_EQ(call.object, "kb");
  EXPECT_EQ(call.interfaceName, "clsLindquay");
  EXPECT_EQ(call.member, "Timer");
  ASSERT_EQ(call.args.size(), 4u);
  EXPECT_EQ(call.args[0].value, Variant(std::int16_t{3}));
  EXPECT_FALSE(call.args[0].byRef);
  // The word id is parsed as a marker, without a number or text of its own; the identity is filled
  // in when the script runs.
  EXPECT_TRUE(call.args[1].identity);
  EXPECT_EQ(call.args[2].value, Variant(std::int16_t{0x7FFF}));
  EXPECT_TRUE(call.args[2].byRef);
  EXPECT_EQ(call.args[3].value, Variant(std::string(R"(a "b" \ c)")));
}

TEST(ScriptParser, NumbersKeepTheirWidthAndHexUsesTheFullUnsignedRange) {
  // Hex digits give a bit pattern, so 0xFFFF fills 16 bits and reads as -1, while 0x10000 needs a
  // 17th bit and is refused in the table below. Decimal numbers are held to the signed range: i2
  // takes -32768 but not 32768.
  const auto call = std::get<CallCommand>(only("call kb SetColor i4:0x00C0C0FF i4:-1 i2:0xFFFF i2:-32768 i4:2147483647").body);
  EXPECT_TRUE(call.interfaceName.empty());
  EXPECT_EQ(call.args[0].value, Variant(std::int32_t{0x00C0C0FF}));
  EXPECT_EQ(call.args[1].value, Variant(std::int32_t{-1}));
  EXPECT_EQ(call.args[2].value, Variant(std::int16_t{-1}));
  EXPECT_EQ(call.args[3].value, Variant(std::int16_t{-32768}));
  EXPECT_EQ(call.args[4].value, Variant(std::int32_t{2147483647}));
}

TEST(ScriptParser, StringsKeepBlanksHashesAndUtf8) {
  // The first # stands inside the quotes and is text; the one after the closing quote starts a
  // comment and must not add a third argument.
  const auto call = std::get<CallCommand>(only("call kb frmObj_Test &i2:1 &s:\"όλοι μόνος # πάντα\"  # comment").body);
  ASSERT_EQ(call.args.size(), 2u);
  EXPECT_EQ(call.args[1].value, Variant(std::string("όλοι μόνος # πάντα")));
  EXPECT_TRUE(call.args[1].byRef);
}

TEST(ScriptParser, EveryCommandWord) {
  const std::vector<Command> c = parseScript(
      "create kb Halmoret.Scannable\n"
      "click kb cmdAction3\n"
      "key kb cmdAction1 K\n"
      "keydown kb cmdNext Space\n"
      "keyup kb cmdNext 32\n"
      "wait 1200\n"
      "state kb\n"
      "fail Wexmoor.clsWexmoor VKInit\n"
      "missing Interface.Sentence\n"
      "restore\n"
      "release kb\n",
      "t.hscript");
  // Stops the test on a wrong count, since the lines below index up to c[10]; c[n] comes from line
  // n+1 of the script.
  ASSERT_EQ(c.size(), 11u);
  EXPECT_EQ(std::get<CreateCommand>(c[0].body).progId, "Halmoret.Scannable");
  EXPECT_EQ(std::get<InputCommand>(c[1].body).kind, InputKind::Click);
  EXPECT_EQ(std::get<InputCommand>(c[1].body).control, "cmdAction3");
  EXPECT_EQ(std::get<InputCommand>(c[2].body).keyCode, 75);
  EXPECT_EQ(std::get<InputCommand>(c[3].body).kind, InputKind::KeyDown);
  EXPECT_EQ(std::get<InputCommand>(c[3].body).keyCode, 32);
  EXPECT_EQ(std::get<InputCommand>(c[4].body).kind, InputKind::KeyUp);
  EXPECT_EQ(std::get<InputCommand>(c[4].body).keyCode, 32);
  EXPECT_EQ(std::get<WaitCommand>(c[5].body).milliseconds, 1200);
  EXPECT_EQ(std::get<StateCommand>(c[6].body).object, "kb");
  EXPECT_EQ(std::get<FailCommand>(c[7].body).method, "VKInit");
  EXPECT_EQ(std::get<MissingCommand>(c[8].body).progId, "Interface.Sentence");
  EXPECT_TRUE(std::holds_alternative<RestoreCommand>(c[9].body));
  EXPECT_EQ(std::get<ReleaseCommand>(c[10].body).object, "kb");
}

TEST(ScriptParser, CommentsAndBlankLinesAreSkippedButCounted) {
  // Skipped lines still count: the comment, the empty line and the line of blanks are 1 to 3, so
  // wait is on 4, and after one more empty line restore is on 6. That last line has no newline and
  // must still be read.
  const std::vector<Command> c = parseScript("# a comment\n\n   \t\r\nwait 0 # rest\r\n\nrestore", "t.hscript");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].line, 4);
  EXPECT_EQ(c[1].line, 6);
  EXPECT_TRUE(parseScript("", "t.hscript").empty());
  // A UTF-8 byte order mark before the first word is skipped; taken as text, it would make the
  // command word unknown.
  const std::vector<Command> marked = parseScript("\xEF\xBB\xBFrestore\n", "t.hscript");
  ASSERT_EQ(marked.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<RestoreCommand>(marked[0].body));
}

TEST(ScriptParser, KeyNames) {
  // A single digit names the key with that character, so 7 gives 55, while a longer number is a
  // code: 75 gives 75, and 09 is a way to write 9. Letters match in either case, but space does
  // not match Space. Zero means no such key, so 00 and 256 give it too.
  const std::vector<std::pair<std::string_view, std::int16_t>> rows{
      {"K", 75}, {"k", 75}, {"I", 73}, {"7", 55}, {"Space", 32}, {"Enter", 13}, {"Left", 37},
      {"Up", 38}, {"Right", 39}, {"Down", 40}, {"75", 75}, {"09", 9}, {"255", 255},
      {"space", 0}, {"F1", 0}, {"256", 0}, {"00", 0}, {"!", 0}, {"", 0}, {"7x", 0}};
  for (const auto& [name, code] : rows) EXPECT_EQ(keyCodeFromName(name), code) << name;
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits or underscores; the message is the complete text, not a fragment.
struct MalformedRow {
  const char* name;
  const char* script;
  const char* message;
};

class MalformedLine : public testing::TestWithParam<MalformedRow> {};

TEST_P(MalformedLine, StopsWithAMessageNamingTheLine) {
  try {
    parseScript(GetParam().script, "t.hscript");
    // FAIL returns from the test and does not throw a ScriptError, so the handler below is not
    // entered for a line that was accepted.
    FAIL() << "accepted: " << GetParam().script;
  } catch (const ScriptError& e) {
    // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(e.what(), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MalformedLine,
    testing::Values(
        MalformedRow{"UnknownCommand", "wait 1\n# x\nclik kb cmdAction1", "t.hscript:3: unknown command \"clik\""},
        MalformedRow{"CommandWordsAreCaseSensitive", "Create kb X", "t.hscript:1: unknown command \"Create\""},
        MalformedRow{"CreateWithoutProgId", "create kb", "t.hscript:1: usage: create NAME PROGID"},
        MalformedRow{"ReleaseTooMany", "release a b", "t.hscript:1: usage: release NAME"},
        MalformedRow{"BadObjectName", "create 1kb X", "t.hscript:1: bad object name \"1kb\" (letters, digits and _)"},
        MalformedRow{"CallWithoutMember", "call kb", "t.hscript:1: usage: call NAME [INTERFACE.]MEMBER ARG..."},
        MalformedRow{"EmptyInterface", "call kb .Timer", "t.hscript:1: bad interface \"\" (letters, digits and _)"},
        MalformedRow{"TwoDots", "call kb a.b.c", "t.hscript:1: bad member \"b.c\" (letters, digits and _)"},
        MalformedRow{"UnknownArgumentKind", "call kb Timer x:1",
                     "t.hscript:1: bad argument \"x:1\" (i2:N, i4:N, s:\"text\" or id, & before it for a reference)"},
        MalformedRow{"BareNumber", "call kb Timer 3",
                     "t.hscript:1: bad argument \"3\" (i2:N, i4:N, s:\"text\" or id, & before it for a reference)"},
        MalformedRow{"I2TooLarge", "call kb Timer i2:32768", "t.hscript:1: 16-bit integer out of range: 32768"},
        MalformedRow{"I2HexTooLarge", "call kb Timer i2:0x10000", "t.hscript:1: 16-bit integer out of range: 0x10000"},
        MalformedRow{"I4TooLarge", "call kb SetColor i4:2147483648", "t.hscript:1: 32-bit integer out of range: 2147483648"},
        MalformedRow{"NotANumber", "call kb Timer i2:3a", "t.hscript:1: bad 16-bit integer \"3a\""},
        MalformedRow{"EmptyNumber", "call kb Timer i2:", "t.hscript:1: bad 16-bit integer \"\""},
        MalformedRow{"EmptyHex", "call kb Timer i4:0x", "t.hscript:1: bad 32-bit integer \"0x\""},
        MalformedRow{"NegativeHex", "call kb Timer i4:-0x1", "t.hscript:1: bad 32-bit integer \"-0x1\""},
        MalformedRow{"PlusSign", "call kb Timer i2:+1", "t.hscript:1: bad 16-bit integer \"+1\""},
        MalformedRow{"UnterminatedString", "call kb Configure s:\"Visible", "t.hscript:1: unterminated string"},
        MalformedRow{"EscapedClosingQuote", "call kb Configure s:\"a\\\"", "t.hscript:1: unterminated string"},
        MalformedRow{"UnknownEscape", "call kb Configure s:\"a\\n\"",
                     "t.hscript:1: unknown escape \\n in a string (only \\\" and \\\\)"},
        MalformedRow{"UnquotedString", "call kb Configure s:Visible",
                     "t.hscript:1: a string is written in double quotes: s:\"text\""},
        MalformedRow{"TextAfterQuote", "call kb Configure s:\"a\"b",
                     "t.hscript:1: text after the closing quote in \"a\"b"},
        MalformedRow{"InvalidUtf8", "call kb Configure s:\"\xC3(\"", "t.hscript:1: a string that is not UTF-8"},
        MalformedRow{"TruncatedUtf8", "call kb Configure s:\"\xCE\"", "t.hscript:1: a string that is not UTF-8"},
        MalformedRow{"OverlongUtf8", "call kb Configure s:\"\xC0\xAF\"", "t.hscript:1: a string that is not UTF-8"},
        MalformedRow{"ClickWithKey", "click kb cmdAction1 K", "t.hscript:1: usage: click NAME CONTROL"},
        MalformedRow{"KeyWithoutKey", "key kb cmdAction1", "t.hscript:1: usage: key NAME CONTROL KEY"},
        MalformedRow{"KeyUpUsage", "keyup kb", "t.hscript:1: usage: keyup NAME CONTROL KEY"},
        MalformedRow{"UnknownKey", "keydown kb cmdAction1 F1",
                     "t.hscript:1: unknown key \"F1\" (a letter, a digit, Space, Enter, Left, Right, Up, Down or a code)"},
        MalformedRow{"NegativeWait", "wait -5", "t.hscript:1: bad duration \"-5\" (milliseconds, 0 or more)"},
        MalformedRow{"WaitWithoutTime", "wait", "t.hscript:1: usage: wait MS"},
        MalformedRow{"WaitWithUnit", "wait 10ms", "t.hscript:1: bad duration \"10ms\""},
        MalformedRow{"StateWithoutName", "state", "t.hscript:1: usage: state NAME"},
        MalformedRow{"FailUnknownComponent", "fail Halmoret.Scannable Timer",
                     "t.hscript:1: unknown host component \"Halmoret.Scannable\" (Pindrel.clsClassID, "
                     "Wexmoor.clsWexmoor or Interface.Sentence)"},
        MalformedRow{"FailWithoutMethod", "fail Wexmoor.clsWexmoor", "t.hscript:1: usage: fail PROGID METHOD"},
        MalformedRow{"MissingUnknownComponent", "missing wexmoor.clsWexmoor",
                     "t.hscript:1: unknown host component \"wexmoor.clsWexmoor\" (Pindrel.clsClassID, "
                     "Wexmoor.clsWexmoor or Interface.Sentence)"},
        MalformedRow{"RestoreWithOperand", "restore all", "t.hscript:1: usage: restore"},
        MalformedRow{"FirstBadLineOfMany", "wait 1\nwait x\nclik", "t.hscript:2: bad duration \"x\""}),
    [](const testing::TestParamInfo<MalformedRow>& info) { return info.param.name; });

}  // namespace
}  // namespace halmoret::refhost
