// Stand-in for Windows' certutil, for the tests of the Windows build under
// Wine. It accepts exactly the launcher's command line
//
//     certutil -hashfile PATH SHA256
//
// computes the digest with the CNG API, as the real tool does, and prints it
// in the three-line form of Windows 10. Any other command line ends with exit
// code 2 and a message on stderr, so a wrong argument fails the test.

#include <windows.h>

// After windows.h, which it relies on.
#include <bcrypt.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "standin_io.hpp"

namespace {

using standin::os_message;
using standin::utf8;
using standin::write;

int usage(std::wstring_view detail) {
  write(STD_ERROR_HANDLE,
        "certutil stand-in: expected exactly -hashfile PATH SHA256 (" + utf8(detail) + ")\r\n");
  return 2;
}

// The error the real tool reports for a file it cannot read, as an HRESULT
// exit code with the system's message.
int failed(DWORD error) {
  const HRESULT code = HRESULT_FROM_WIN32(error);
  char head[96];
  std::snprintf(head, sizeof head, "CertUtil: -hashfile command FAILED: 0x%08lx (WIN32: %lu)\r\n",
                static_cast<unsigned long>(code), static_cast<unsigned long>(error));
  write(STD_OUTPUT_HANDLE, head);
  write(STD_OUTPUT_HANDLE, "CertUtil: " + os_message(error) + "\r\n");
  return static_cast<int>(code);
}

// SHA-256 of the file's contents, or the Windows error that stopped it.
DWORD sha256_file(const wchar_t* path, std::vector<unsigned char>& digest) {
  const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError();

  DWORD error = ERROR_SUCCESS;
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  DWORD digest_size = 0;
  ULONG got = 0;
  if (!BCRYPT_SUCCESS(
          ::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !BCRYPT_SUCCESS(::BCryptGetProperty(algorithm, BCRYPT_HASH_LENGTH,
                                          reinterpret_cast<PUCHAR>(&digest_size),
                                          sizeof digest_size, &got, 0)) ||
      !BCRYPT_SUCCESS(::BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
    error = ERROR_INVALID_FUNCTION;
  }
  std::vector<unsigned char> block(1 << 16);
  while (error == ERROR_SUCCESS) {
    DWORD read = 0;
    if (!::ReadFile(file, block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) {
      error = ::GetLastError();
      break;
    }
    if (read == 0) break;
    if (!BCRYPT_SUCCESS(::BCryptHashData(hash, block.data(), read, 0))) {
      error = ERROR_INVALID_FUNCTION;
    }
  }
  if (error == ERROR_SUCCESS) {
    digest.assign(digest_size, 0);
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(hash, digest.data(), digest_size, 0))) {
      error = ERROR_INVALID_FUNCTION;
    }
  }
  if (hash) ::BCryptDestroyHash(hash);
  if (algorithm) ::BCryptCloseAlgorithmProvider(algorithm, 0);
  ::CloseHandle(file);
  return error;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) return usage(L"wrong number of arguments");
  if (std::wstring_view(argv[1]) != L"-hashfile") return usage(argv[1]);
  if (std::wstring_view(argv[3]) != L"SHA256") return usage(argv[3]);
  const wchar_t* path = argv[2];

  std::vector<unsigned char> digest;
  if (const DWORD error = sha256_file(path, digest); error != ERROR_SUCCESS) return failed(error);

  static const char hex[] = "0123456789abcdef";
  std::string line;
  for (const unsigned char byte : digest) {
    line.push_back(hex[byte >> 4]);
    line.push_back(hex[byte & 15]);
  }
  write(STD_OUTPUT_HANDLE, "SHA256 hash of " + utf8(path) + ":\r\n" + line +
                               "\r\nCertUtil: -hashfile command completed successfully.\r\n");
  return 0;
}
