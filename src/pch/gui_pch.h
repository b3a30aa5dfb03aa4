// Precompiled header of the widget code and its tests.
#pragma once
#include "pch/core_pch.h"
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>
