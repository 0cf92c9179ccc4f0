// The core header set plus the Qt modules of the views and of the tests
// (Gui, Widgets, Qml, Quick, Network, Sql, WebSockets, Test).
#pragma once
#include "pch.h"
#include <QtTest>
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QWindow>
