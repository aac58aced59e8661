// The three forms of the sign-in screen. (`register` is a reserved word of the language, hence `register_`.)
#pragma once

#include <QString>

enum class DesktopAuthMode { login, register_, forgot };

// "DesktopAuthMode." followed by the value's name.
QString desktopAuthModeName(DesktopAuthMode mode);
