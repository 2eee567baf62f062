#include "ui/qt/MainWindow.h"
