// What the rig-engine and mcHF tests share: a Qt application (the engine
// finds its rig files beside the program), a fresh home and working folder,
// a fake radio linked as COM5, and a capture of the log lines.
#pragma once

#include "tests/peers/rig_sim/rig_sim.h"
#include "tests/support/test_home.h"

#include <QStringList>
#include <iosfwd>
#include <memory>

class RigBench {
public:
    RigBench();
    ~RigBench();
    RigBench(const RigBench &) = delete;
    RigBench &operator=(const RigBench &) = delete;

    // Starts a fake radio answering `script` on the port the engine opens.
    void start_rig(const QList<RigExchange> &script, RigReplyPace pace = RigReplyPace::Burst);
    RigSim &rig() { return *rig_; }
    // The trace file's text, empty when there is none.
    QByteArray trace() const;
    bool trace_exists() const;
    // Log lines written since the bench was made.
    QStringList log() const;
    bool logged(const QString &part) const;

    ScopedHome home;

private:
    QString old_folder_;
    std::unique_ptr<RigSim> rig_;
};

// Short names for parameterised cases.
void PrintTo(RigReplyPace pace, std::ostream *os);

// "(ascii)" or hex pairs, as in rig files and rig scripts.
QByteArray rig_bytes(const char *text);
