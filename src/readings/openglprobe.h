#pragma once
// Whether OpenGL works here is asked of a child process: this process then loads no
// OpenGL driver (under Xvfb, Mesa with LLVM: some 60 MiB) until the 3D view first
// draws. The window never waits for the answer: it hears it from the event loop when
// the child has given it, and a driver that hangs the child costs the window nothing.
#include <functional>
#include <sys/types.h>

class QObject;

struct OpenGLProbe {
    bool available = false;  // a context can be made and runs the view's shaders
    bool software = false;   // it draws on the processor (llvmpipe, softpipe, swrast)
};

// Makes one context on the application's display and asks it. Needs a QGuiApplication.
OpenGLProbe probeOpenGL();

// Starts a child process that runs `ask` and hands its answer back through a pipe;
// returns the child's id, or -1 when no child could be started (the answer is then
// found in this process when it is first needed). Best called before the application
// starts, while no other thread runs. A child that has not answered within patienceMs
// is killed and its answer is "absent": the same driver would fail here. The child is
// always reaped, whether or not anybody asks. A new question replaces an answered one.
pid_t askOpenGLInChildProcess(std::function<OpenGLProbe()> ask, int patienceMs = 10000);

// Whether the answer is there.
bool openGLKnown();

// Calls `known` once the answer is there: before returning when it already is (or when
// no child was asked: then it is found here), otherwise from the event loop as soon as
// the child answers. Nothing is called once `context` is gone.
void whenOpenGLKnown(QObject* context, std::function<void()> known);

// The answer, waiting for the child (at most its patience) when it is not there yet.
// For programs and tests that need it at once; the window uses whenOpenGLKnown.
const OpenGLProbe& openGLAnswer();
