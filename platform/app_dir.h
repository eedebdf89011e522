#pragma once
// The application directory with one trailing separator: the executable's directory; on Linux,
// when that is not writable, $XDG_CONFIG_HOME/Kelvarnost/ (default ~/.config/Kelvarnost/).
#include <string>

std::string ApplicationDirectory();
// kelvarnost-cli --settings FILE makes FILE's folder the application directory; empty restores
// the computed one.
void SetApplicationDirectory(const std::string& dir);
// The separator that ends a directory path here ('\\' on Windows, '/' elsewhere).
char PathSeparator();
