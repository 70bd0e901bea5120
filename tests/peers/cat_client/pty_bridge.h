// Two pseudo-terminal pairs joined back to back, for a CAT client that opens
// its line by name (such as Hamlib's rigctl): the server opens one terminal,
// the client the other, and a relay thread copies the bytes between them and
// keeps what went each way. The bridge holds both terminals open itself, so
// what a client leaves unread stays on its line for the next client to find.
#pragma once

#include <mutex>
#include <string>
#include <thread>

class PtyBridge {
public:
    PtyBridge();
    ~PtyBridge();
    PtyBridge(const PtyBridge &) = delete;
    PtyBridge &operator=(const PtyBridge &) = delete;

    bool valid() const { return valid_; }
    // The terminal the server opens (link it as the server's COMn).
    const std::string &server_path() const { return server_path_; }
    // The terminal the client opens.
    const std::string &client_path() const { return client_path_; }

    // Every byte the client sent, and every byte the server sent, so far.
    std::string from_client();
    std::string from_server();
    // How often the client has sent this command.
    int client_sent(const std::string &command);

private:
    void relay();

    struct Pair {
        int master = -1;
        int slave = -1;
    };
    Pair server_;
    Pair client_;
    int stop_pipe_[2] = {-1, -1};
    bool valid_ = false;
    std::string server_path_;
    std::string client_path_;
    std::mutex mutex_;
    std::string from_client_;
    std::string from_server_;
    std::thread thread_;
};
