"""What `zelto-release check` must report on the saved release answers in
tests/fixtures/releases, shared by the Linux test and the Wine test of the
Windows build. Each case: file, extra arguments, exit code, and the JSON
report's fields that must hold exactly these values."""

from pathlib import Path

FIXTURES = Path(__file__).resolve().parents[1] / "fixtures" / "releases"

NOTES_V024 = [
    "• What's new",
    "• Faster start on large projects",
    "• Fix crash when the project folder is renamed",
    "• Nhanh hơn khi mở tệp lớn",
    # The download table's first rows pass every filter: the window shows them.
    "• | Platform | File |",
    "• |---|---|",
]

FALLBACK_V030 = [
    "• Phiên bản v0.3.0 tối ưu hiệu năng xử lý, bộ nhớ đệm và độ ổn định.",
    "• Cập nhật biểu tượng logo Zelto mới chuẩn cho Windows, macOS và Linux.",
    "• Tự động kiểm tra và cập nhật phiên bản mới nhanh chóng.",
]

CASES = [
    ("published-v0.2.4.json", [], 0, {
        "verdict": "installs", "tag_name": "v0.2.4", "newer": True, "installed_version": "0.2.3",
        "shown_version": "v0.2.4", "recorded_version": "0.2.4", "update_label": "Update  v0.2.4",
        "package": {"name": "zelto-windows-x64.zip", "stored_name": "zelto-windows-x64.zip",
                    "size": 12582912, "megabytes": "12.0",
                    "url": "https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/"
                           "zelto-windows-x64.zip"},
        "digest_list": {"name": "SHA256SUMS.txt", "stored_name": "SHA256SUMS.txt", "size": 287,
                        "megabytes": "0.0",
                        "url": "https://github.com/pellam27/Zelto-Releases/releases/download/"
                               "v0.2.4/SHA256SUMS.txt"},
        "skipped_assets": [], "date": "28/11/2026", "notes": NOTES_V024,
        "problems": [], "warnings": []}),
    ("no-digest-list.json", [], 1, {
        "verdict": "refused", "newer": True, "digest_list": None,
        "problems": ['no digest list: no https asset has "sha256" in its name, and the launcher '
                     'refuses to install a package it cannot verify']}),
    ("http-only.json", [], 1, {
        "verdict": "refused", "package": None, "digest_list": None,
        "skipped_assets": [
            {"name": name, "reason": "not_https",
             "url": "http://downloads.example.com/mirror/github.com/pellam27/Zelto-Releases/"
                    "releases/download/v0.2.4/" + name}
            for name in ("zelto-linux-x64.tar.gz", "zelto-macos-universal.dmg",
                         "zelto-windows-x64.zip", "SHA256SUMS.txt")]}),
    ("not-newer.json", [], 1, {
        "verdict": "refused", "tag_name": "v0.2.3", "newer": False,
        "problems": ['the tag "v0.2.3" is not newer than the installed version "0.2.3": '
                     'the launcher will not offer this release']}),
    ("not-newer.json", ["--installed", "v0.2.2"], 0, {
        "verdict": "installs", "newer": True, "installed_version": "v0.2.2"}),
    ("published-v0.2.4.json", ["--installed=0.10.0"], 1, {"newer": False}),
    ("program-file-only.json", [], 0, {
        "verdict": "installs", "date": None, "notes": FALLBACK_V030,
        "package": {"name": "Zelto-Setup.exe", "stored_name": "Zelto-Setup.exe", "size": 7340032,
                    "megabytes": "7.0",
                    "url": "https://github.com/pellam27/Zelto-Releases/releases/download/v0.2.4/"
                           "Zelto-Setup.exe"},
        "warnings": ['the package "Zelto-Setup.exe" is a program file, not a Windows .zip: the '
                     'launcher installs it as zelto.exe, and no zelto-cli.exe or '
                     'zelto-launcher.exe with it']}),
    ("body-null.json", [], 2, {
        "verdict": "unreadable", "decoded": False, "error": "invalid type: null, expected a string"}),
]
