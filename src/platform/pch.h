#pragma once
// Precompiled once and shared by every library and test: the Qt headers most units include.
#include <QApplication>
#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
