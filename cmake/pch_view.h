// The core header set plus the Qt modules the view libraries use (Gui, Qml,
// Quick). No Qt Test: these libraries are linked into the app.
#pragma once
#include "pch.h"
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
