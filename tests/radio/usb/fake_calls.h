// A record of the calls a driver made into a fake vendor library, with
// scripted statuses per function; shared by the fakes of every family.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

class FakeCalls {
public:
    // Records "name args" and returns the status scripted for name (0 unless set).
    int record(const std::string &name, const std::string &args = {});
    void fail(const std::string &name, int status);
    void reset();
    std::vector<std::string> calls() const;
    // The calls of that function, each as its argument text.
    std::vector<std::string> args_of(const std::string &name) const;
    bool called(const std::string &name) const;

private:
    mutable std::mutex lock_;
    std::vector<std::pair<std::string, std::string>> calls_;
    std::map<std::string, int> statuses_;
};
