#include <gtest/gtest.h>
#include <windows.h>

#include "shell/device_loss.hpp"

namespace zelto::win32 {
namespace {

TEST(DeviceLossWin32, OnlyARemovedOrResetDeviceIsMadeAgain) {
  const struct {
    HRESULT result;
    bool lost;
  } cases[] = {
      {DXGI_ERROR_DEVICE_REMOVED, true},
      {DXGI_ERROR_DEVICE_RESET, true},
      {S_OK, false},
      // A minimised window or a locked screen: nothing to show, the device is fine.
      {DXGI_STATUS_OCCLUDED, false},
      {DXGI_ERROR_INVALID_CALL, false},
      {DXGI_ERROR_WAS_STILL_DRAWING, false},
      {E_OUTOFMEMORY, false},
      {E_INVALIDARG, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(device_lost(c.result), c.lost) << std::hex << static_cast<unsigned long>(c.result);
  }
}

}  // namespace
}  // namespace zelto::win32
