#pragma once
// One RvGuiApplication (with its QML engine) for every test of the program.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "Common/AppLocalDataHelper.h"
#include "Common/RvGuiApplication.h"

class GuiTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static char arg0[] = "corvana_ui_test";
        static char* argv[] = {arg0, nullptr};
        static int argc = 1;
        app = new RvGuiApplication(argc, argv);
        // Settings go to a private directory, never the user's own.
        data = new QTemporaryDir();
        AppLocalDataHelper::GetInstance()->Init(data->path().toStdString());
    }
    void TearDown() override {
        delete app;
        delete data;
    }

    static RvGuiApplication* app;
    static QTemporaryDir* data;
};

inline RvGuiApplication* GuiTestEnvironment::app = nullptr;
inline QTemporaryDir* GuiTestEnvironment::data = nullptr;

// Spins the loop until done() holds or about ten seconds of turns passed.
template <class F>
bool SpinUntil(F done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(10000);
    }
    return done();
}

// Runs the queued deliveries that are already waiting.
inline void Drain() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
