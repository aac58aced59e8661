// Precompiled header of the test targets: the library's heavy headers plus the test frameworks that nearly
// every test file includes (parsing them took most of a test batch's front end).
#pragma once
#include "../../src/pch.h"
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
