// Test sound devices write into plain files as fast as the stream runs, so a
// test whose speaker stream outlives it could fill the disk for every other
// test. Each test process may write files of at most 4 GiB: past that the
// kernel ends it with SIGXFSZ, and the run says which test it was.
#include <sys/resource.h>

namespace {

constexpr rlim_t kLargestTestFile = rlim_t{4} << 30;

const bool file_size_limited = [] {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= kLargestTestFile)
        return true;
    limit.rlim_cur = limit.rlim_max < kLargestTestFile ? limit.rlim_max : kLargestTestFile;
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
}();

}  // namespace
