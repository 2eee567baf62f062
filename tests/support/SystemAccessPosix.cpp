#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "support/SystemAccess.h"

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

namespace corvane::testing {

std::string MakeNamedPipe(const TempDir& dir) {
  const std::string pipe = (dir.path() / "pipe.wav").string();
  EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  return pipe;
}

void WhileUnreadable(const std::string& path, const std::function<void()>& work) {
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  // Capabilities belong to a thread, so the rest of the run keeps them; for anyone but root
  // this changes nothing.
  std::thread([&] {
#ifdef __linux__
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    data[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
#endif
    work();
  }).join();
}

void CutFile(const std::string& path, std::int64_t size) {
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

}  // namespace corvane::testing
