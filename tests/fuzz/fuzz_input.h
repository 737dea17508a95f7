#pragma once
// A fuzz target's input, read from the front as the numbers and texts that
// choose what it does; past its end every read gives zeros, so any input,
// however short, is a whole run.

#include <cstddef>
#include <cstdint>
#include <string>

namespace halmoret::fuzzing {

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return size_ == 0; }
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  // `count` bytes, the first the most significant.
  std::uint32_t bytes(int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | byte();
    return v;
  }
  // A length byte (at most `longest`), then that many bytes.
  std::string text(std::size_t longest) {
    std::string s(byte() % (longest + 1), '\0');
    for (char& c : s) c = static_cast<char>(byte());
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace halmoret::fuzzing
