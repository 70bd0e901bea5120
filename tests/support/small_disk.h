// A disk that fills, for the tests of what the program writes. Where the
// machine allows it, a small tmpfs mounted over a folder in a mount
// namespace of the test program's own (entered before main, while the
// program has one thread); otherwise, as under ThreadSanitizer, whose
// thread runs from the start, the same kind of failure from a file-size
// limit, which the kernel applies to every write.
#pragma once

#include <QString>

#include <sys/resource.h>

class SmallDisk {
public:
    // A tmpfs of `size_kb` KiB over `folder` (made when missing), or nothing
    // yet when no mount namespace could be entered.
    SmallDisk(const QString &folder, int size_kb);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    // From now on a write finds only `bytes` left: the tmpfs is filled up to
    // that, or a file may grow to no more than that size. False when neither
    // can be done.
    bool leave(qint64 bytes);
    // The space left on the tmpfs, in bytes (0 without one).
    qint64 free_bytes() const;
    // Which of the two ran, for the test's output.
    QString how() const;

private:
    QString folder_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit old_limit_{};
    QString why_not_;
};
