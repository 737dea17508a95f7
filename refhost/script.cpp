/*
 * Parses a host script into a list of commands, one per line at most, without running anything.
 * parseScript cuts the text into lines; parseLine splits each into tokens, picks the command by
 * its first word and checks the operands with small parsers that throw LineError. parseScript
 * turns that into a ScriptError carrying source and line number, so the first bad line ends the
 * parse and no commands are returned.
 */
#include "refhost/script.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>

#include <halmoret/host/progids.h>

namespace halmoret::refhost {

namespace {

using automation::Variant;

// A problem with the line being parsed; parseScript adds where it is.
class LineError : public HostError {
 public:
  using HostError::HostError;
};

[[noreturn]] void malformed(const std::string& message) { throw LineError(message); }

// A carriage return is a blank, so files with CRLF line ends parse like others. The newline is
// missing because parseScript has already split on it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits on blanks, keeping "quoted text" (with its escapes) inside its
// token; a `#` outside quotes ends the line.
std::vector<std::string_view> tokenize(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isSpace(line[i])) ++i;
    if (i == line.size() || line[i] == '#') break;
    const std::size_t start = i;
    bool quoted = false;
    // A quote may open in the middle of a token: s:"a b" stays one token although it holds a
    // blank. Tokens are views into `line`, so they are valid only as long as its text.
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (quoted) {
        // Steps over the escaped character, so \" does not close the string. A backslash at the
        // very end has nothing to skip, and the line is then refused as unterminated.
        if (c == '\\' && i + 1 < line.size()) ++i;
        else if (c == '"') quoted = false;
      } else if (c == '"') {
        quoted = true;
      } else if (isSpace(c) || c == '#') {
        // A # needs no blank before it: `kb#note` gives the token `kb`, and the outer loop then
        // stops at the #.
        break;
      }
    }
    if (quoted) malformed("unterminated string");
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

std::string quote(std::string_view text) {
  // Appended, not `"\"" + text + "\""`: GCC 12 warns falsely (-Wrestrict) on that.
  std::string quoted(1, '"');
  quoted.append(text).push_back('"');
  return quoted;
}

bool isName(std::string_view s) {
  // Plain ASCII ranges, so the result does not depend on the locale as isalpha's would.
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.empty() || !letter(s[0])) return false;
  for (char c : s)
    if (!letter(c) && !digit(c)) return false;
  return true;
}

std::string name(std::string_view token, const char* what) {
  if (!isName(token)) malformed("bad " + std::string(what) + " " + quote(token) + " (letters, digits and _)");
  return std::string(token);
}

bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    std::uint32_t code = 0;
    // The lead byte gives the number of continuation bytes and the first bits of the code point. A
    // continuation byte in lead position, 0x80 to 0xBF, matches no pattern and is refused.
    if (c < 0x80) extra = 0, code = c;
    else if ((c & 0xE0) == 0xC0) extra = 1, code = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, code = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, code = c & 0x07;
    else return false;
    // The last continuation byte sits at i + extra, which must lie inside the string. A lone C3 at
    // the end gives 1 >= 1 and is refused before anything past the end is read.
    if (extra > 0 && i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
      code = (code << 6) | (d & 0x3F);
    }
    static constexpr std::array<std::uint32_t, 4> least{0, 0x80, 0x800, 0x10000};
    // Refuses encodings longer than needed, such as C0 80, which decodes to 0 although two bytes
    // must give at least 0x80. Surrogates and values above 0x10FFFF are refused as well.
    if (code < least[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// `"text"` with \" and \\ escapes.
std::string stringLiteral(std::string_view token) {
  if (token.size() < 2 || token.front() != '"') malformed("a string is written in double quotes: s:\"text\"");
  std::string out;
  std::size_t i = 1;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '"') break;
    if (c == '\\') {
      const char next = token[++i];  // the tokenizer saw the closing quote, so there is one
      if (next != '"' && next != '\\') malformed("unknown escape \\" + std::string(1, next) + " in a string (only \\\" and \\\\)");
      out += next;
    } else {
      out += c;
    }
  }
  // The tokenizer lets text follow a closing quote. For "a"b the loop stops at index 2 of 4
  // characters, and 3 != 4 reports it.
  if (i + 1 != token.size()) malformed("text after the closing quote in " + std::string(token));
  if (!validUtf8(out)) malformed("a string that is not UTF-8");
  return out;
}

// A decimal number (with an optional minus) or 0x hex; hex may use the full
// unsigned width, so 0xFFFF is a 16-bit -1.
template <class Int>
Int integer(std::string_view text, const char* what) {
  using Unsigned = std::make_unsigned_t<Int>;
  // "0x" with no digits is not taken as hex; the decimal branch reads the 0, stops at the x and
  // refuses it.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* first = text.data() + (hex ? 2 : 0);
  const char* last = text.data() + text.size();
  auto bad = [&] { malformed("bad " + std::string(what) + " " + quote(text)); };
  // Nothing after the prefix, as in a bare "i2:", ends here, before *first is read below.
  if (first == last) bad();
  if (hex) {
    // Read as unsigned and then converted: for 16 bits 0xFFFF becomes -1, while 0x10000 is out of
    // range.
    Unsigned u = 0;
    const auto [end, ec] = std::from_chars(first, last, u, 16);
    if (ec == std::errc::result_out_of_range) malformed(std::string(what) + " out of range: " + std::string(text));
    if (ec != std::errc() || end != last) bad();
    return static_cast<Int>(u);
  }
  if (*first == '+') bad();
  Int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value, 10);
  if (ec == std::errc::result_out_of_range) malformed(std::string(what) + " out of range: " + std::string(text));
  if (ec != std::errc() || end != last) bad();
  return value;
}

ScriptArg argument(std::string_view token) {
  ScriptArg arg;
  // The & is removed first, so it combines with each form below: &i2:5 is a reference holding 5.
  // Only one is removed, so && is a bad argument.
  if (token.starts_with("&")) {
    arg.byRef = true;
    token.remove_prefix(1);
  }
  if (token == "id") {
    // Only the flag is set; `value` keeps its default.
    arg.identity = true;
  } else if (token.starts_with("i2:")) {
    arg.value = Variant(integer<std::int16_t>(token.substr(3), "16-bit integer"));
  } else if (token.starts_with("i4:")) {
    arg.value = Variant(integer<std::int32_t>(token.substr(3), "32-bit integer"));
  } else if (token.starts_with("s:")) {
    arg.value = Variant(stringLiteral(token.substr(2)));
  } else {
    malformed("bad argument " + quote(token) + " (i2:N, i4:N, s:\"text\" or id, & before it for a reference)");
  }
  return arg;
}

std::int16_t key(std::string_view token) {
  const std::int16_t code = keyCodeFromName(token);
  // Zero is keyCodeFromName's answer for "no such key", so it can never be a valid code.
  if (code == 0)
    malformed("unknown key " + quote(token) + " (a letter, a digit, Space, Enter, Left, Right, Up, Down or a code)");
  return code;
}

// Only `fail` and `missing` are limited to these three components, matched with case; `create`
// accepts other ProgIDs.
std::string hostProgId(std::string_view token) {
  for (const char* known : {host::progid::ClassIdUtility, host::progid::Hub, host::progid::Sentence})
    if (token == known) return std::string(token);
  malformed("unknown host component " + quote(token) + " (" + host::progid::ClassIdUtility + ", " +
            host::progid::Hub + " or " + host::progid::Sentence + ")");
}

void operands(const std::vector<std::string_view>& tokens, std::size_t count, const char* usage) {
  // The command word is a token too: "release kb" has two tokens for one operand. Callers check
  // this before they index into the tokens.
  if (tokens.size() != count + 1) malformed(std::string("usage: ") + usage);
}

std::optional<CommandBody> parseLine(std::string_view line) {
  const std::vector<std::string_view> t = tokenize(line);
  if (t.empty()) return std::nullopt;
  const std::string_view word = t[0];
  if (word == "create") {
    operands(t, 2, "create NAME PROGID");
    // The ProgID is not passed through name(), which would refuse its dots.
    return CreateCommand{name(t[1], "object name"), std::string(t[2])};
  }
  if (word == "release") {
    operands(t, 1, "release NAME");
    return ReleaseCommand{name(t[1], "object name")};
  }
  if (word == "call") {
    if (t.size() < 3) malformed("usage: call NAME [INTERFACE.]MEMBER ARG...");
    CallCommand call{name(t[1], "object name"), {}, {}, {}};
    const std::string_view target = t[2];
    // Split at the first dot only. In A.B.C the member would be "B.C", which name() refuses, and a
    // leading dot leaves an empty interface name, refused too.
    const std::size_t dot = target.find('.');
    if (dot == std::string_view::npos) {
      call.member = name(target, "member");
    } else {
      call.interfaceName = name(target.substr(0, dot), "interface");
      call.member = name(target.substr(dot + 1), "member");
    }
    for (std::size_t i = 3; i < t.size(); ++i) call.args.push_back(argument(t[i]));
    return call;
  }
  if (word == "click") {
    operands(t, 2, "click NAME CONTROL");
    return InputCommand{InputKind::Click, name(t[1], "object name"), name(t[2], "control name")};
  }
  static constexpr std::array<std::pair<const char*, InputKind>, 3> keyWords{
      {{"key", InputKind::Key}, {"keydown", InputKind::KeyDown}, {"keyup", InputKind::KeyUp}}};
  for (const auto& [keyWord, kind] : keyWords) {
    if (word != keyWord) continue;
    operands(t, 3, (std::string(keyWord) + " NAME CONTROL KEY").c_str());
    return InputCommand{kind, name(t[1], "object name"), name(t[2], "control name"), key(t[3])};
  }
  if (word == "wait") {
    operands(t, 1, "wait MS");
    const int ms = integer<std::int32_t>(t[1], "duration");
    // A signed type lets -5 reach this message. Hex can also arrive here negative: 0xFFFFFFFF is
    // read as -1.
    if (ms < 0) malformed("bad duration " + quote(t[1]) + " (milliseconds, 0 or more)");
    return WaitCommand{ms};
  }
  if (word == "state") {
    operands(t, 1, "state NAME");
    return StateCommand{name(t[1], "object name")};
  }
  if (word == "fail") {
    operands(t, 2, "fail PROGID METHOD");
    return FailCommand{hostProgId(t[1]), name(t[2], "method")};
  }
  if (word == "missing") {
    operands(t, 1, "missing PROGID");
    return MissingCommand{hostProgId(t[1])};
  }
  if (word == "restore") {
    operands(t, 0, "restore");
    return RestoreCommand{};
  }
  malformed("unknown command " + quote(word));
}

}  // namespace

ScriptError::ScriptError(std::string source, int line, const std::string& message)
    : HostError(source + ":" + std::to_string(line) + ": " + message), line_(line) {}

std::vector<Command> parseScript(std::string_view text, std::string_view source) {
  // Some editors start a UTF-8 file with a byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<Command> commands;
  int number = 0;
  // The <= gives the last line its turn when no newline ends it; after a final newline it adds one
  // empty line, which yields no command. For "a\nb" start takes 0, then 2, then 4, which ends the
  // loop. `number` counts from 0, hence the + 1 in what is reported.
  for (std::size_t start = 0; start <= text.size(); ++number) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    try {
      if (std::optional<CommandBody> body = parseLine(text.substr(start, end - start)))
        commands.push_back({number + 1, std::move(*body)});
    } catch (const LineError& e) {
      throw ScriptError(std::string(source), number + 1, e.what());
    }
    start = end + 1;
  }
  return commands;
}

std::int16_t keyCodeFromName(std::string_view name) {
  // A single digit is the key of that digit, not a code: "5" gives 53. Code 5 has to be written
  // "05".
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return c;
    // Both cases of a letter give the capital's code, so "a" and "A" are the same key.
    if (c >= 'a' && c <= 'z') return static_cast<std::int16_t>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return c;
    return 0;
  }
  static constexpr std::array<std::pair<std::string_view, std::int16_t>, 6> named{
      {{"Space", 32}, {"Enter", 13}, {"Left", 37}, {"Up", 38}, {"Right", 39}, {"Down", 40}}};
  for (const auto& [n, code] : named)
    if (name == n) return code;
  int code = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
  // The whole token must be a number from 1 to 255: "13" is the same key as "Enter", while "13x",
  // "0" and "256" give 0, which means unknown.
  if (ec != std::errc() || end != name.data() + name.size() || code < 1 || code > 255) return 0;
  return static_cast<std::int16_t>(code);
}

}  // namespace halmoret::refhost
