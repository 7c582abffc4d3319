// Test stand-in for the curl.exe that Windows ships, for the end-to-end tests
// of the Windows build under Wine (which has no curl.exe). Never shipped.
//
// It accepts exactly the three command lines the launcher sends (the release
// query, the package download and the digest list download) and refuses any
// other with exit code 2 and a message on stderr, so that a changed argument
// fails a test instead of passing unnoticed.
//
// Every request goes over plain HTTP, through WinHTTP, to the loopback test
// service named by ZELTO_TEST_HTTP_SERVICE ("127.0.0.1:PORT"); only this
// program reads that variable. The request keeps the path and query of the
// address it was given and carries that whole address in the header
// X-Zelto-Test-Url, so the service can tell the hosts apart and the test can
// check what the launcher asked for. Redirections are mapped the same way.
//
// What the launcher relies on behaves as curl's does: -sS (no progress, error
// messages "curl: (N) ..." on stderr), -L, --fail (exit 22 for a status of
// 400 or more, nothing written), -o, -w "\n%{http_code}" (written after the
// body, "000" when no answer came), --connect-timeout and --max-time (exit
// 28), a refused connection (exit 7), a transfer cut short (exit 18).

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin_io.hpp"

namespace {

// The command lines the launcher sends; "{path}" and "{url}" stand for any text.
const std::vector<std::vector<std::wstring>> accepted_command_lines = {
    {L"-sS", L"-L", L"--connect-timeout", L"2", L"--max-time", L"4", L"-H",
     L"Accept: application/vnd.github+json", L"-H", L"User-Agent: Zelto-Launcher", L"-w",
     L"\n%{http_code}", L"{url}"},
    {L"-sS", L"-L", L"--fail", L"--connect-timeout", L"15", L"-H", L"User-Agent: Zelto-Launcher",
     L"-o", L"{path}", L"{url}"},
    {L"-sS", L"-L", L"--fail", L"-H", L"User-Agent: Zelto-Launcher", L"-o", L"{path}", L"{url}"},
};

constexpr int max_redirections = 50;  // curl's own default

struct Options {
  bool fail = false;
  bool follow = false;
  std::optional<std::wstring> output;
  std::optional<std::wstring> write_out;
  std::optional<DWORD> connect_timeout_ms;
  std::optional<DWORD> max_time_ms;
  std::vector<std::wstring> headers;
  std::wstring url;
};

void to_stderr(const std::string& text) {
  standin::write(STD_ERROR_HANDLE, text);
}

// The stand-in's own refusal: not something curl would say.
int refuse(const std::string& why) {
  to_stderr("curl stand-in: " + why + "\n");
  return 2;
}

std::string shown_command_line(const std::vector<std::wstring>& args) {
  std::string out;
  for (const auto& arg : args) {
    std::string shown;
    for (const char c : standin::utf8(arg))
      shown += c == '\n' ? std::string("\\n") : std::string(1, c);
    out += " [" + shown + "]";
  }
  return out;
}

bool matches(const std::vector<std::wstring>& args, const std::vector<std::wstring>& pattern) {
  if (args.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (pattern[i] == L"{path}" || pattern[i] == L"{url}") {
      if (args[i].empty()) return false;
    } else if (args[i] != pattern[i]) {
      return false;
    }
  }
  return true;
}

std::optional<DWORD> seconds_to_ms(const std::wstring& text) {
  wchar_t* end = nullptr;
  const double seconds = std::wcstod(text.c_str(), &end);
  if (end == text.c_str() || *end != L'\0' || seconds < 0 || seconds > 86400) return std::nullopt;
  return static_cast<DWORD>(seconds * 1000);
}

// Reads the options of an accepted command line.
std::optional<Options> parse(const std::vector<std::wstring>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::wstring& arg = args[i];
    const bool has_value = i + 1 < args.size();
    if (arg == L"-sS") {
      // Always silent with errors shown: there is no progress meter here.
    } else if (arg == L"-L") {
      options.follow = true;
    } else if (arg == L"--fail") {
      options.fail = true;
    } else if (arg == L"-o" && has_value) {
      options.output = args[++i];
    } else if (arg == L"-w" && has_value) {
      options.write_out = args[++i];
    } else if (arg == L"-H" && has_value) {
      options.headers.push_back(args[++i]);
    } else if ((arg == L"--connect-timeout" || arg == L"--max-time") && has_value) {
      const auto ms = seconds_to_ms(args[++i]);
      if (!ms) return std::nullopt;
      (arg == L"--max-time" ? options.max_time_ms : options.connect_timeout_ms) = ms;
    } else if (i + 1 == args.size() && options.url.empty()) {
      options.url = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.url.empty()) return std::nullopt;
  return options;
}

struct Url {
  std::wstring scheme;  // lower case
  std::wstring host;
  int port = 0;
  std::wstring path;  // path and query, starting with "/"
};

std::optional<Url> crack(const std::wstring& text) {
  const std::size_t scheme_end = text.find(L"://");
  if (scheme_end == std::wstring::npos || scheme_end == 0) return std::nullopt;
  Url url;
  for (const wchar_t c : text.substr(0, scheme_end))
    url.scheme += static_cast<wchar_t>(towlower(c));
  const std::size_t host_start = scheme_end + 3;
  std::size_t path_start = text.find_first_of(L"/?#", host_start);
  if (path_start == std::wstring::npos) path_start = text.size();
  std::wstring authority = text.substr(host_start, path_start - host_start);
  if (const std::size_t at = authority.rfind(L'@'); at != std::wstring::npos) {
    authority = authority.substr(at + 1);
  }
  url.port = url.scheme == L"https" ? 443 : 80;
  if (const std::size_t colon = authority.rfind(L':'); colon != std::wstring::npos) {
    url.port = _wtoi(authority.substr(colon + 1).c_str());
    authority = authority.substr(0, colon);
  }
  url.host = authority;
  url.path = text.substr(path_start);
  if (const std::size_t fragment = url.path.find(L'#'); fragment != std::wstring::npos) {
    url.path.resize(fragment);
  }
  if (url.path.empty() || url.path[0] != L'/') url.path.insert(0, L"/");
  if (url.host.empty()) return std::nullopt;
  return url;
}

// A Location header's target, as an absolute address.
std::wstring resolve(const std::wstring& base, const Url& base_url, const std::wstring& location) {
  if (location.find(L"://") != std::wstring::npos) return location;
  const std::size_t authority_end = base.find_first_of(L"/?#", base.find(L"://") + 3);
  const std::wstring origin = base.substr(0, authority_end);
  if (!location.empty() && location[0] == L'/') return origin + location;
  const std::wstring directory = base_url.path.substr(0, base_url.path.find(L'?'));
  return origin + directory.substr(0, directory.rfind(L'/') + 1) + location;
}

// Closes a WinHTTP handle when it goes.
class Internet {
 public:
  explicit Internet(HINTERNET h = nullptr) : h_(h) {}
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  ~Internet() {
    if (h_ != nullptr) WinHttpCloseHandle(h_);
  }
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

struct Service {
  std::wstring host;
  INTERNET_PORT port = 0;
};

std::optional<Service> test_service() {
  wchar_t buffer[256];
  const DWORD n = GetEnvironmentVariableW(L"ZELTO_TEST_HTTP_SERVICE", buffer, 256);
  if (n == 0 || n >= 256) return std::nullopt;
  const std::wstring text(buffer, n);
  const std::size_t colon = text.rfind(L':');
  if (colon == std::wstring::npos) return std::nullopt;
  Service service{text.substr(0, colon),
                  static_cast<INTERNET_PORT>(_wtoi(text.c_str() + colon + 1))};
  // Loopback only: a test must never reach out.
  if (service.host != L"127.0.0.1" && service.host != L"localhost") return std::nullopt;
  if (service.port == 0) return std::nullopt;
  return service;
}

class Clock {
 public:
  Clock() : start_(GetTickCount64()) {}
  std::uint64_t elapsed_ms() const { return GetTickCount64() - start_; }

 private:
  std::uint64_t start_;
};

// What a run ends with: curl's exit code and message.
struct Outcome {
  int code = 0;
  std::string message;
};

class Transfer {
 public:
  Transfer(const Options& options, const Service& service) : options_(options), service_(service) {}

  Outcome run() {
    std::wstring user_agent = L"curl/8.9.1";
    for (const auto& header : options_.headers) {
      if (header.rfind(L"User-Agent: ", 0) == 0) user_agent = header.substr(12);
    }
    session_ =
        std::make_unique<Internet>(WinHttpOpen(user_agent.c_str(), WINHTTP_ACCESS_TYPE_NO_PROXY,
                                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!*session_) return {2, "curl stand-in: WinHttpOpen failed"};

    std::wstring address = options_.url;
    for (int redirections = 0;; ++redirections) {
      const auto url = crack(address);
      if (!url) return {3, "URL rejected: Malformed input to a URL function"};
      if (url->scheme != L"http" && url->scheme != L"https") {
        return {1, "Protocol \"" + standin::utf8(url->scheme) + "\" not supported"};
      }
      host_ = standin::utf8(url->host);
      port_ = url->port;
      if (Outcome sent = send(address, *url); sent.code != 0) return sent;
      status_ = query_status();
      const auto location = header(WINHTTP_QUERY_LOCATION);
      if (options_.follow && status_ >= 300 && status_ < 400 && location) {
        if (redirections == max_redirections) {
          return {47, "Maximum (" + std::to_string(max_redirections) + ") redirects followed"};
        }
        address = resolve(address, *url, *location);
        continue;
      }
      break;
    }
    if (options_.fail && status_ >= 400) {
      return {22, "The requested URL returned error: " + std::to_string(status_)};
    }
    return receive_body();
  }

  int status() const { return status_; }
  std::uint64_t received() const { return received_; }
  const std::string& body() const { return body_; }

 private:
  DWORD remaining_ms(DWORD limit_if_none) const {
    if (!options_.max_time_ms) return limit_if_none;
    const std::uint64_t elapsed = clock_.elapsed_ms();
    return elapsed >= *options_.max_time_ms ? 1
                                            : static_cast<DWORD>(*options_.max_time_ms - elapsed);
  }

  bool out_of_time() const {
    return options_.max_time_ms && clock_.elapsed_ms() >= *options_.max_time_ms;
  }

  Outcome timed_out() const {
    return {28, "Operation timed out after " + std::to_string(clock_.elapsed_ms()) +
                    " milliseconds with " + std::to_string(received_) + " bytes received"};
  }

  Outcome send(const std::wstring& address, const Url& url) {
    // curl waits 300 seconds for a connection unless told otherwise, and
    // without --max-time it waits for data as long as it takes.
    const DWORD connect =
        std::min(options_.connect_timeout_ms.value_or(300000), remaining_ms(300000));
    const DWORD transfer = remaining_ms(0);
    const int transfer_timeout = transfer == 0 ? -1 : static_cast<int>(transfer);
    WinHttpSetTimeouts(session_->get(), 0, static_cast<int>(connect), transfer_timeout,
                       transfer_timeout);

    connection_ = std::make_unique<Internet>(
        WinHttpConnect(session_->get(), service_.host.c_str(), service_.port, 0));
    if (!*connection_) return failed_to_connect(GetLastError());
    request_ = std::make_unique<Internet>(
        WinHttpOpenRequest(connection_->get(), L"GET", url.path.c_str(), nullptr,
                           WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_REFRESH));
    if (!*request_) return failed_to_connect(GetLastError());
    // Redirections are ours to follow, mapped to the test service.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request_->get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);

    std::wstring headers = L"X-Zelto-Test-Url: " + address + L"\r\n";
    bool accept_given = false;
    for (const auto& header : options_.headers) {
      if (header.rfind(L"User-Agent: ", 0) == 0) continue;
      if (header.rfind(L"Accept: ", 0) == 0) accept_given = true;
      headers += header + L"\r\n";
    }
    if (!accept_given) headers += L"Accept: */*\r\n";
    if (!WinHttpSendRequest(request_->get(), headers.c_str(), static_cast<DWORD>(-1L),
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) {
      const DWORD error = GetLastError();
      if (error == ERROR_WINHTTP_TIMEOUT && out_of_time()) return timed_out();
      return failed_to_connect(error);
    }
    if (!WinHttpReceiveResponse(request_->get(), nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_WINHTTP_TIMEOUT) return timed_out();
      return {52, "Empty reply from server"};
    }
    return {};
  }

  Outcome failed_to_connect(DWORD error) const {
    const std::string where = "Failed to connect to " + host_ + " port " + std::to_string(port_) +
                              " after " + std::to_string(clock_.elapsed_ms()) + " ms: ";
    if (error == ERROR_WINHTTP_TIMEOUT) return {28, where + "Timeout was reached"};
    return {7, where + "Could not connect to server"};
  }

  int query_status() const {
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request_->get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    return static_cast<int>(status);
  }

  std::optional<std::wstring> header(DWORD which) const {
    DWORD size = 0;
    WinHttpQueryHeaders(request_->get(), which, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::nullopt;
    std::wstring value(size / sizeof(wchar_t), L'\0');
    if (!WinHttpQueryHeaders(request_->get(), which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(),
                             &size, WINHTTP_NO_HEADER_INDEX)) {
      return std::nullopt;
    }
    value.resize(size / sizeof(wchar_t));
    return value;
  }

  Outcome receive_body() {
    HANDLE file = INVALID_HANDLE_VALUE;
    if (options_.output) {
      file = CreateFileW(options_.output->c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return {23, "Failure writing output to destination"};
    }
    const auto length_text = header(WINHTTP_QUERY_CONTENT_LENGTH);
    // Without a length, the end of the connection is the end of the body.
    const std::uint64_t length =
        length_text ? _wcstoui64(length_text->c_str(), nullptr, 10) : UINT64_MAX;
    Outcome outcome;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      const DWORD limit = remaining_ms(0);
      const int timeout = limit == 0 ? -1 : static_cast<int>(limit);
      WinHttpSetOption(request_->get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, const_cast<int*>(&timeout),
                       sizeof timeout);
      DWORD n = 0;
      if (!WinHttpReadData(request_->get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n)) {
        const DWORD error = GetLastError();
        if (error == ERROR_WINHTTP_TIMEOUT) {
          outcome = timed_out();
        } else if (length != UINT64_MAX && received_ < length) {
          outcome = cut_short(length);
        } else {
          outcome = {56, "Recv failure: Connection was reset"};
        }
        break;
      }
      if (n == 0) {
        if (length != UINT64_MAX && received_ < length) outcome = cut_short(length);
        break;
      }
      received_ += n;
      const std::string chunk(buffer.data(), n);
      if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        if (!WriteFile(file, chunk.data(), n, &written, nullptr) || written != n) {
          outcome = {23, "Failure writing output to destination"};
          break;
        }
      } else {
        body_ += chunk;
      }
      if (out_of_time()) {
        outcome = timed_out();
        break;
      }
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return outcome;
  }

  Outcome cut_short(std::uint64_t length) const {
    return {18, "transfer closed with " + std::to_string(length - received_) +
                    " bytes remaining to read"};
  }

  const Options& options_;
  Service service_;
  Clock clock_;
  std::unique_ptr<Internet> session_, connection_, request_;
  std::string host_;
  int port_ = 0;
  // Read by the time-limit watch as well.
  std::atomic<int> status_ = 0;
  std::atomic<std::uint64_t> received_ = 0;
  std::string body_;
};

// -w: only the variable the launcher uses.
std::string written_out(const std::wstring& format, int status) {
  std::string out = standin::utf8(format);
  const std::string variable = "%{http_code}";
  char code[8];
  std::snprintf(code, sizeof code, "%03d", status);
  for (std::size_t at; (at = out.find(variable)) != std::string::npos;) {
    out.replace(at, variable.size(), code);
  }
  return out;
}

}  // namespace

// --max-time bounds the whole run, whatever WinHTTP is waiting for: at the
// limit the run ends as curl's does, unless it is already writing its end.
struct TimeLimit {
  DWORD ms = 0;
  const Options* options = nullptr;
  const Transfer* transfer = nullptr;
  CRITICAL_SECTION finishing;
};

TimeLimit time_limit;

DWORD WINAPI watch_time_limit(void*) {
  Sleep(time_limit.ms);
  if (!TryEnterCriticalSection(&time_limit.finishing)) return 0;
  // What came of the body is not written: the launcher reads no output of a
  // failed run.
  if (time_limit.options->write_out) {
    standin::write(STD_OUTPUT_HANDLE,
                   written_out(*time_limit.options->write_out, time_limit.transfer->status()));
  }
  to_stderr("curl: (28) Operation timed out after " + std::to_string(time_limit.ms) +
            " milliseconds with " + std::to_string(time_limit.transfer->received()) +
            " bytes received\n");
  ExitProcess(28);
}

int wmain(int argc, wchar_t** argv) {
  const std::vector<std::wstring> args(argv + 1, argv + argc);
  bool accepted = false;
  for (const auto& pattern : accepted_command_lines) accepted = accepted || matches(args, pattern);
  if (!accepted) return refuse("not a command line the launcher sends:" + shown_command_line(args));
  const auto options = parse(args);
  if (!options) return refuse("cannot read the command line:" + shown_command_line(args));
  const auto service = test_service();
  if (!service) return refuse("ZELTO_TEST_HTTP_SERVICE does not name a loopback service");

  Transfer transfer(*options, *service);
  InitializeCriticalSection(&time_limit.finishing);
  if (options->max_time_ms) {
    time_limit.ms = *options->max_time_ms;
    time_limit.options = &*options;
    time_limit.transfer = &transfer;
    CloseHandle(CreateThread(nullptr, 0, watch_time_limit, nullptr, 0, nullptr));
  }
  const Outcome outcome = transfer.run();
  EnterCriticalSection(&time_limit.finishing);
  std::string out = transfer.body();
  if (options->write_out) out += written_out(*options->write_out, transfer.status());
  standin::write(STD_OUTPUT_HANDLE, out);
  if (outcome.code != 0)
    to_stderr("curl: (" + std::to_string(outcome.code) + ") " + outcome.message + "\n");
  return outcome.code;
}
