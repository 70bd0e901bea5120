// A CAT client for the CAT server: writes commands to a serial line (a real
// port or one end of a pseudo-terminal pair) and reads the replies, each of
// which ends in ";".
#pragma once

#include <string>

class CatClient {
public:
    // Takes an open file descriptor (the master of a pseudo-terminal, say).
    explicit CatClient(int fd) : fd_(fd) {}
    // Opens a serial line by path in raw mode; valid() tells whether it opened.
    explicit CatClient(const std::string &path);
    ~CatClient();
    CatClient(const CatClient &) = delete;
    CatClient &operator=(const CatClient &) = delete;

    bool valid() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Closes the line: the server sees its peer gone.
    void close();

    bool send(const std::string &bytes);
    // Reads until the text read so far ends with `end`, or the time runs out;
    // returns what was read. An empty `end` reads for the whole time.
    std::string read_until(const std::string &end, int timeout_ms);
    // Reads whatever arrives within the time.
    std::string read_for(int timeout_ms);

private:
    int fd_ = -1;
};
