/*
 * Gives a screen test a fresh app environment in a temporary directory. start() runs once: it
 * checks the directory and the server, points the app's config, command files and image cache at
 * them, swaps in an in-memory credential store and forces Wi-Fi, then calls resetState().
 * resetState() can run again between tests to wipe defaults, login state, the clock and the
 * server's faults and request log. actions() and snapshot() let tests inspect what was sent and
 * what was shown.
 */
#pragma once
// A fresh app environment for screen tests: temporary data directory, in-memory password store,
// Wi-Fi, and a stand-in server with its demo data.
#include "app/AppDelegate.h"
#include "base/AppConfig.h"
#include "base/Clock.h"
#include "base/CommandFileManager.h"
#include "common/DevServer.h"
#include "platform/CredentialStore.h"
#include "platform/ImageLoader.h"
#include "platform/Reachability.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

struct HomeFixture
{
    QTemporaryDir dir;
    DevServer server;

    bool start()
    {
        // On failure nothing global has been changed yet, so a false result leaves the app's
        // config as it was.
        if (!dir.isValid() || !server.start())
            return false;
        AppConfig::instance().load({{"data_dir", dir.path()}});
        AppConfig::instance().setValue("base_url", server.baseUrl());
        CommandFileManager::setHomeDirectory(dir.path());
        ImageLoader::shared().setCacheDirectory(dir.filePath("Library/Caches/images"));
        CredentialStore::install(CredentialStore::makeInMemory());
        Reachability::setForcedStatus(Reachability::ReachableViaWiFi);
        // Runs last, so the defaults file it points at lives in the temporary directory set above.
        resetState();
        return true;
    }

    void resetState()
    {
        // The storage file is set before clear() so the wipe hits this test's file, not an earlier
        // one.
        UserDefaults::standardUserDefaults().setStorageFile(dir.filePath("defaults.json"));
        UserDefaults::standardUserDefaults().clear();
        AppDelegate *app = AppDelegate::getAppDelegate();
        app->initDefault();
        app->remoteHoseStatus = Reachability::ReachableViaWiFi;
        app->userModel.clear();
        app->isUserLogin = false;
        Clock::reset();
        server.clearFaults();
        server.clearRequests();
    }

    QStringList actions()
    {
        QStringList names;
        for (const auto &r : server.requests())
            names << r.toObject()["action"].toString();
        return names;
    }

    // Saves a picture of what a screen shows, for a person to look at (never compared).
    static void snapshot(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("CORVINA_TEST_ARTIFACTS");
        // With the variable unset or empty, or no widget, nothing is written.
        if (folder.isEmpty() || !widget)
            return;
        QDir().mkpath(folder);
        widget->grab().save(QDir(folder).filePath(name + ".png"));
    }
};
