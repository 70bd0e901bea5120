// The number of sockets this process holds open, to see that a call closes
// what it made. Only sockets are counted: the radio layer makes nothing else,
// and other descriptors come and go by themselves (the sanitizers' runtime
// checks memory through a pipe it opens and closes on any thread, such as a
// simulated radio's thread as it starts).
#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <string>

inline int open_sockets()
{
    int n = 0;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            char target[64];
            const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
            if (length > 0 && std::strncmp(target, "socket:", 7) == 0)
                ++n;
        }
        closedir(dir);
    }
    return n;
}
