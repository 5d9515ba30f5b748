#pragma once
// Helpers shared by the tests: a scratch folder per test.
#include <QString>
#include <QTemporaryDir>
#include <string>

// A fresh empty folder, removed when the object goes.
struct ScratchDir {
    QTemporaryDir dir;
    std::string path() const { return dir.path().toStdString(); }
    std::string file(const char* name) const { return path() + "/" + name; }
};
