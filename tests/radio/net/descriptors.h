// The number of descriptors this process holds open, to see that a call
// closes what it made.
#pragma once

#include <dirent.h>

inline int open_descriptors()
{
    int n = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}
