#pragma once
// The application environment of a screen or app test: what main() does to its data directory,
// done to a temporary one, with a stand-in server of its own, and a clean slate between test
// functions so that no test leaks state into the next.
//
//   AppEnvironment env;
//   void initTestCase() { QVERIFY(env.start()); }
//   void init() { env.reset(); }
#include "common/DevServer.h"

#include <QTemporaryDir>

class AppEnvironment
{
public:
    // Loads the settings, wires a temporary data directory as the app wires its own
    // (DataDirectory::use), starts the server with its demo data (unless told not to) and points
    // the settings at it, then reset(). False when the directory or the server did not come up.
    bool start(bool withServer = true);

    // Preferences emptied; a new in-memory password store with the usual read time-out; every field of the delegate's shared
    // state back to its first value, then the launch defaults (initDefault); Wi-Fi for every
    // reachability monitor and for the delegate's status; the real clock; no scripted payment
    // outcome; location services off and no position source; no server faults and an empty
    // request log.
    void reset();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    DevServer server;

private:
    QTemporaryDir m_dir;
};
