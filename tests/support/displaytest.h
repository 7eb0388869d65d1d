#pragma once
// Test programs that need a display with OpenGL: ctest runs them under Xvfb. Without
// a display they say why and end with the exit code ctest reads as "skipped", so a
// machine where no 3D test ran shows it instead of a pass.
#include <QGuiApplication>
#include <cstdio>

constexpr int kSkippedExitCode = 77;  // SKIP_RETURN_CODE in tests/CMakeLists.txt

inline bool onDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

inline int skipWithoutDisplay(const char* program)
{
    std::printf("SKIP   : %s needs a display with OpenGL (ctest runs it under xvfb-run)\n", program);
    return kSkippedExitCode;
}
