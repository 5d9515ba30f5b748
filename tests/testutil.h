#pragma once
// Helpers shared by the tests: a scratch folder per test.
#include <QString>
#include <functional>
#include <QTemporaryDir>
#include <string>

// A fresh empty folder, removed when the object goes.
struct ScratchDir {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    std::string file(const char* name) const { return path() + "/" + name; }
};

// Runs the event loop until the condition holds; false after ms milliseconds.
bool pump_until(const std::function<bool()>& done, int ms = 10000);
