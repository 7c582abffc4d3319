#include "update/update_worker.hpp"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "common/text.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/paths.hpp"
#include "startup/install_paths.hpp"
#include "startup/version.hpp"
#include "update/fetch/download.hpp"
#include "update/fetch/download_progress.hpp"
#include "update/fetch/package_choice.hpp"
#include "update/fetch/resumable_download.hpp"
#include "update/fetch/size_text.hpp"
#include "update/fetch/stage_folder.hpp"
#include "update/install/find_file_named.hpp"
#include "update/install/install_transaction.hpp"
#include "update/install/installer.hpp"
#include "update/install/leftover_temporaries.hpp"
#include "update/install/unpack.hpp"
#include "update/update_lock.hpp"
#include "update/verify/integrity_check.hpp"

namespace zelto {
namespace {

// Holds the install gate while installed files may be touched: around the
// replay of an interrupted change, and from the unpacking on until the
// terminal event has been sent, whichever way the run ends.
class GateHold {
 public:
  explicit GateHold(InstallGate* gate) : gate_(gate) {}
  GateHold(const GateHold&) = delete;
  GateHold& operator=(const GateHold&) = delete;
  ~GateHold() {
    if (held_) gate_->leave();
  }

  // False when the process is ending and nothing may be touched any more.
  bool enter() {
    if (gate_ == nullptr) return true;
    held_ = gate_->enter();
    return held_;
  }

 private:
  InstallGate* gate_;
  bool held_ = false;
};

FailedEvent failed(std::string message) {
  return FailedEvent{std::move(message)};
}

// The window's message for a digest list or package that did not pass.
FailedEvent integrity_failure(IntegrityOutcome outcome) {
  switch (outcome) {
    case IntegrityOutcome::passed:  // never asked for
    case IntegrityOutcome::not_made:
      break;
    case IntegrityOutcome::mismatch:
      return failed("Tệp tải về bị lỗi hoặc không khớp mã kiểm tra toàn vẹn.");
    case IntegrityOutcome::bad_signature:
      return failed("Chữ ký số của bản cập nhật không hợp lệ.");
  }
  return failed("Không xác minh được tính toàn vẹn của gói cài đặt.");
}

// The steps of one run. Returns the terminal event, or nothing when the
// process is ending before the installed files were touched. `update_lock`
// receives the lock of the run, for the caller to keep until the terminal
// event is out.
std::optional<UpdateEvent> run_steps(const UpdateJob& job, GateHold& gate,
                                     UpdateLock& update_lock) {
  const GitHubRelease& release = job.release;

  const auto package = choose_package_asset(release.assets);
  if (!package) return failed("Không tìm thấy gói cài đặt phù hợp với hệ điều hành này.");
  if (job.signing.required) {
    // Refused before anything is downloaded or touched.
    const auto list = find_digest_asset(release.assets);
    if (!list || !find_signature_asset(release.assets, *list)) {
      return failed("Bản cập nhật chưa được ký số, không thể cài đặt.");
    }
  }

  // Taken before anything is touched: another window's run must find its
  // stage folder, its package, its copies and its journal as it left them.
  auto lock = take_update_lock();
  if (!lock) return failed("Không tạo được thư mục tạm: " + lock.error().text());
  if (!lock->held()) return failed("Zelto đang được cập nhật trong một cửa sổ khác.");
  update_lock = std::move(lock.value());

  {
    // A change an earlier run left half done is settled first; while it
    // cannot be, its old files lie aside and nothing may be installed over
    // them. This touches installed files: a closing window waits for it.
    // A process already ending skips it, and stops at the gate below.
    GateHold replaying(job.gate.get());
    if (replaying.enter()) {
      if (const auto settled = finish_interrupted_set_change(); !settled) {
        return failed("Không thể ghi đè phiên bản mới: " + settled.error().text());
      }
      remove_leftover_temporaries_of_install(job.program_path);
    }
  }

  const std::string stage_dir =
      platform::join_path(platform::temp_dir(), install_names::stage_folder);
  const auto partial = partial_download_of(*package, release.tag_name);
  if (const auto prepared = prepare_stage_folder(stage_dir, partial); !prepared) {
    return failed("Không tạo được thư mục tạm: " + prepared.error().text());
  }

  const std::string downloading = "Đang tải bản cập nhật " + release.tag_name + " (" +
                                  megabytes_text(package->size) + " MB)...";
  job.events.send(ProgressEvent{downloading, download_start_fraction});
  // With keys, the list and its signature come before the package: a release
  // whose signature does not hold then costs two small files, not the package.
  std::optional<Result<std::string, IntegrityOutcome>> list;
  if (job.signing.required) {
    list = fetch_digest_list(release, job.signing, stage_dir);
    if (!*list) return integrity_failure(list->error());
  }
  // The bar moves with the bytes on disk, so a long download never looks
  // like a hang; the message stays the same.
  DownloadProgress progress(package->size, DownloadProgress::Clock::now());
  const auto stored = download_package(*package, partial, stage_dir, [&](std::uint64_t bytes) {
    try {
      if (const auto fraction = progress.next(bytes, DownloadProgress::Clock::now())) {
        job.events.send(ProgressEvent{downloading, *fraction});
      }
    } catch (const std::exception&) {
      // Out of memory for one report: the next one may get through.
    }
  });
  if (!stored) {
    if (stored.error().kind == DownloadError::Kind::not_started) {
      return failed("Lỗi kết nối: " + stored.error().text);
    }
    return failed("Tải xuống thất bại: " + stored.error().text);
  }
  const std::string& package_path = stored->path;

  job.events.send(
      ProgressEvent{"Đang kiểm tra tính toàn vẹn gói cài đặt...", download_end_fraction});
  if (!list) list = fetch_digest_list(release, job.signing, stage_dir);
  const IntegrityOutcome checked =
      *list ? check_package_digest(list->value(), job.signing, *package, package_path)
            : list->error();
  if (checked != IntegrityOutcome::passed) {
    if (stored->pieced) {
      // The next run must start from zero rather than go on from a file that
      // holds bad bytes somewhere.
      (void)platform::remove_file(package_path);
    }
    return integrity_failure(checked);
  }

  if (!gate.enter()) return std::nullopt;
  job.events.send(ProgressEvent{"Đang giải nén và cài đặt Zelto...", 0.82f});

  const std::string unpack_dir = platform::join_path(stage_dir, install_names::extracted_folder);
  if (const auto unpacked = unpack_package(package_path, unpack_dir); !unpacked) {
    return failed("Giải nén thất bại: " + unpacked.error());
  }

  const auto new_program = find_file_named(unpack_dir, install_names::program_file);
  if (!new_program) return failed("Gói cập nhật không chứa tệp chương trình Zelto hợp lệ.");

  if (const auto installed = install_files(*new_program, unpack_dir, job.program_path);
      !installed) {
    return failed("Không thể ghi đè phiên bản mới: " + installed.error().text());
  }

  return FinishedEvent{job.program_path, bare_version(release.tag_name)};
}

std::string unexpected_failure_text(const std::exception* e) {
  std::string message = "Lỗi không mong muốn khi cập nhật";
  if (e != nullptr) {
    const std::string detail = text::from_utf8_lossy(e->what());
    if (!detail.empty()) return message + ": " + detail;
  }
  return message + ".";
}

}  // namespace

void run_update(UpdateJob job) {
  GateHold gate(job.gate.get());
  // Declared after the gate, so it is let go of before the gate: a window
  // that closes as soon as the gate opens leaves no run holding the lock.
  UpdateLock update_lock;
  bool terminal_sent = false;
  // Whatever goes wrong, the window must hear of it, or it would stay busy.
  const auto fail_unexpectedly = [&](const std::exception* e) noexcept {
    if (terminal_sent) return;
    try {
      job.events.send(FailedEvent{unexpected_failure_text(e)});
    } catch (...) {
      // Out of memory even for the message: dropping the sender below still
      // tells the window that the run is over.
    }
    terminal_sent = true;
  };
  try {
    if (auto terminal = run_steps(job, gate, update_lock)) {
      job.events.send(std::move(*terminal));
      terminal_sent = true;
    }
  } catch (const std::exception& e) {
    fail_unexpectedly(&e);
  } catch (...) {
    fail_unexpectedly(nullptr);
  }
}

Status<> start_update_worker(UpdateJob job) {
  try {
    std::thread worker(run_update, std::move(job));
    worker.detach();
    return Status<>::ok({});
  } catch (const std::system_error& e) {
    return Status<>::fail(
        platform::OsError{static_cast<std::uint32_t>(e.code().value()), e.code().message()}.text());
  } catch (const std::exception& e) {
    return Status<>::fail(text::from_utf8_lossy(e.what()));
  }
}

}  // namespace zelto
