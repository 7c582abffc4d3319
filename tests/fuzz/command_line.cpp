// The command line a tool is started with: the program and its arguments,
// quoted so that the Microsoft C runtime of the tool splits it back into
// exactly those arguments. The reference parser below follows that runtime's
// rules (the ones of CommandLineToArgvW, plus "" inside quotes giving a
// quote), since every tool the launcher runs reads its arguments that way.

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/quoting.hpp"

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::vector<std::string> parse_like_c_runtime(std::string_view line) {
  std::vector<std::string> argv;
  std::size_t i = 0;

  // The program name: quotes switch quoting on and off, backslashes are
  // plain characters.
  std::string program;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && is_blank(c)) break;
    program += c;
  }
  argv.push_back(program);

  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i == line.size()) break;
    std::string arg;
    quoted = false;
    for (;;) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // 2n backslashes and a quote: n backslashes, and the quote toggles
        // quoting (or, doubled inside quotes, stands for itself);
        // 2n+1 backslashes and a quote: n backslashes and a quote.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
          continue;
        }
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg.append(backslashes, '\\');
      if (i == line.size() || (!quoted && is_blank(line[i]))) break;
      arg += line[i++];
    }
    argv.push_back(arg);
  }
  return argv;
}

// A command line cannot hold a NUL, and no Windows file name holds a quote.
std::string without(std::string s, std::string_view banned) {
  std::erase_if(s, [&](char c) { return banned.find(c) != std::string_view::npos; });
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string program =
      without(in.ConsumeRandomLengthString(64), std::string_view("\"\0", 2));
  std::vector<std::string> args;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 8);
  for (std::size_t n = 0; n < count; ++n) {
    args.push_back(without(in.ConsumeRandomLengthString(64), std::string_view("\0", 1)));
  }
  // The rest as one argument, to give long or odd ones a chance too.
  args.push_back(without(in.ConsumeRemainingBytesAsString(), std::string_view("\0", 1)));

  std::vector<std::string> expected = {program};
  expected.insert(expected.end(), args.begin(), args.end());
  FUZZ_CHECK(parse_like_c_runtime(zelto::platform::build_command_line(program, args)) == expected);
  for (const std::string& arg : args) {
    const auto one = parse_like_c_runtime("\"p\" " + zelto::platform::quote_argument(arg));
    FUZZ_CHECK(one.size() == 2 && one[1] == arg);
  }
  return 0;
}
