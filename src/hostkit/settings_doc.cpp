// The settings table as help text, manual page and Markdown.
#include <halmoret/hostkit/settings_doc.h>

#include <sstream>

namespace halmoret::hostkit {

namespace {

// A left part of up to 19 characters shares its line with the text, so at least two spaces stand
// between them; from 20 characters on the text starts a line below.
constexpr std::size_t HelpColumn = 21;
constexpr std::size_t HelpWidth = 79;

std::string str(std::string_view text) { return std::string(text); }

// What the row takes and its default, as a phrase: "100 to 60000 ms (default 1200)".
std::string rangeAndDefault(const SettingInfo& row) {
  // A Flag with the default "off" gives "off by default". An empty result tells sentence() to
  // leave out the "; " as well.
  if (row.type == SettingType::Flag) return row.fallback.empty() ? "" : str(row.fallback) + " by default";
  if (row.type != SettingType::Whole) return row.fallback.empty() ? "" : "default " + str(row.fallback);
  return std::to_string(row.low) + " to " + std::to_string(row.high) + (row.unit.empty() ? "" : " " + str(row.unit)) +
         " (default " + str(row.fallback) + ")";
}

std::string sentence(const SettingInfo& row) {
  const std::string range = rangeAndDefault(row);
  // For the scan interval this gives the help text, then "; 100 to 60000 ms (default 1200)" if
  // those are its limits.
  return str(row.help) + (range.empty() ? "" : "; " + range);
}

std::string optionWithValue(const SettingInfo& row) {
  return str(row.option) + (row.valueName.empty() ? "" : " " + str(row.valueName));
}

// `left` then `text` wrapped from `column`, each line at most HelpWidth wide.
void helpEntry(std::ostringstream& out, const std::string& left, const std::string& text, std::size_t column) {
  std::string line = left;
  // "  --interval MS" has 15 characters and stays on the line; "  --first-item-pause MS" has 23
  // and gets a line of its own.
  if (line.size() + 1 >= column) {  // too long for its column: the text starts below it
    out << line << "\n";
    line.clear();
  }
  // Pads the left part up to the column, or makes a blank indent when the left part was already
  // written out.
  line.resize(column, ' ');
  std::istringstream words(text);
  bool first = true;
  for (std::string word; words >> word;) {
    // The first word is put down unchecked, so no blank line comes before it. A later word that
    // does not fit starts a new line, and one wider than the whole text column runs over, since
    // words are not split.
    if (!first && line.size() + 1 + word.size() > HelpWidth) {
      out << line << "\n";
      line = std::string(column, ' ') + word;
    } else {
      line += (first ? "" : " ") + word;
    }
    first = false;
  }
  out << line << "\n";
}

// Text for roff: backslashes and dashes escaped, a line never starting a request.
std::string roff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // One pass over the input, so the backslash put before a dash is not itself escaped again.
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  // roff takes a line that begins with a dot or an apostrophe as a request; the zero-width \& in
  // front makes it plain text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Text for a Markdown table's cell.
std::string cell(std::string_view text) {
  std::string out;
  for (const char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

}  // namespace

std::string settingsHelp(std::span<const SettingInfo> rows) {
  std::ostringstream out;
  for (const SettingInfo& row : rows) {
    if (row.type != SettingType::Word) {
      helpEntry(out, "  " + optionWithValue(row), sentence(row), HelpColumn);
      continue;
    }
    // The colon leads into the choices, whose words are indented by six but whose help starts in
    // the same column as the option's.
    helpEntry(out, "  " + optionWithValue(row), sentence(row) + ":", HelpColumn);
    for (const SettingChoice& choice : row.choices)
      helpEntry(out, "      " + str(choice.word), str(choice.help), HelpColumn);
  }
  return out.str();
}

std::string settingsManual(std::span<const SettingInfo> rows) {
  std::ostringstream out;
  for (const SettingInfo& row : rows) {
    out << ".TP\n";
    // .BI sets its arguments in bold and italic by turns without a space between them, so the
    // space before the value's name is kept inside the quotes: .BI \-\-interval " MS".
    if (row.valueName.empty()) out << ".B " << roff(row.option) << "\n";
    else out << ".BI " << roff(row.option) << " \" " << roff(row.valueName) << "\"\n";
    // Capitalised before roff(), which may put an escape in front of the first letter.
    out << roff(capitalised(sentence(row))) << ".\n";
    if (!row.fileKey.empty()) out << "In the settings file: \\fB" << roff(row.fileKey) << "\\fR.\n";
    if (!row.choices.empty()) {
      out << ".RS\n";
      for (const SettingChoice& choice : row.choices)
        out << ".TP\n.B " << roff(choice.word) << "\n" << roff(capitalised(str(choice.help))) << ".\n";
      out << ".RE\n";
    }
  }
  return out.str();
}

std::string settingsMarkdown(std::span<const SettingInfo> rows) {
  std::ostringstream out;
  out << "| option | settings file | default | range | what it does |\n"
      << "| --- | --- | --- | --- | --- |\n";
  for (const SettingInfo& row : rows) {
    std::string range;
    if (row.type == SettingType::Whole)
      range = std::to_string(row.low) + " to " + std::to_string(row.high) + (row.unit.empty() ? "" : " " + str(row.unit));
    std::string what = str(row.help);
    // Choices fill two columns: the range becomes "`start`, `selected`", and each word with its
    // help is added to the description.
    for (std::size_t i = 0; i < row.choices.size(); ++i) {
      range += (i ? ", `" : "`") + str(row.choices[i].word) + "`";
      what += (i ? "; `" : ": `") + str(row.choices[i].word) + "`: " + str(row.choices[i].help);
    }
    if (row.type == SettingType::Flag) range = "on or off";
    if (row.type == SettingType::Text) range = "any text";
    // "none" stays without backticks, so that it does not read as a value to type.
    const std::string fallback = row.fallback.empty() ? "none" : "`" + str(row.fallback) + "`";
    // cell() turns PATH|NAME into PATH\|NAME; a bare bar would end the cell even inside backticks.
    out << "| `" << cell(optionWithValue(row)) << "` | " << (row.fileKey.empty() ? "—" : "`" + str(row.fileKey) + "`")
        << " | " << cell(fallback) << " | " << cell(range) << " | " << cell(what) << " |\n";
  }
  return out.str();
}

}  // namespace halmoret::hostkit
