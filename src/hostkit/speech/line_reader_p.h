#pragma once
// Lines of a child's output as they come, each kept to a bound, so that a
// child that writes without end or without a newline costs only the time to
// read it.

#include <QByteArray>
#include <functional>

namespace halmoret::hostkit::speech {

class LineReader {
 public:
  static constexpr qsizetype KeptLine = 512;  // bytes of a line kept; the rest is read and dropped

  // Splits `chunk` into lines, calling `line` with each one ended (trimmed,
  // at most KeptLine bytes).
  void feed(const QByteArray& chunk, const std::function<void(const QByteArray&)>& line);
  // What is left after the last newline, trimmed; and forgets it.
  QByteArray rest();

 private:
  QByteArray partial_;
};

}  // namespace halmoret::hostkit::speech
