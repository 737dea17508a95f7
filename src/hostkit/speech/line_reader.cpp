/*
 * Cuts output that arrives in arbitrary chunks into trimmed lines, holding an unfinished line in
 * partial_ until its newline comes.
 */
#include "hostkit/speech/line_reader_p.h"

#include <algorithm>

namespace halmoret::hostkit::speech {

void LineReader::feed(const QByteArray& chunk, const std::function<void(const QByteArray&)>& line) {
  for (qsizetype from = 0; from < chunk.size();) {
    const qsizetype newline = chunk.indexOf('\n', from);
    const qsizetype end = newline < 0 ? chunk.size() : newline;
    // With 500 bytes held and 100 arriving, 12 are appended; with 512 held, none.
    partial_.append(chunk.constData() + from, std::min(end - from, KeptLine - partial_.size()));
    if (newline < 0) break;
    line(rest());
    from = newline + 1;
  }
}

QByteArray LineReader::rest() {
  QByteArray kept = partial_.trimmed();
  partial_.clear();
  return kept;
}

}  // namespace halmoret::hostkit::speech
