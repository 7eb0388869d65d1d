#pragma once
// The 3D view drawn with OpenGL, with the scene settings of the Test tab: each model
// text in one vertex buffer, lit by a white ambient and a white directional light,
// drawn with a depth test on the window's colour into a framebuffer of the view's own,
// and shown as a picture in a plain widget.
#include <memory>

#include "view3d.h"

class QWidget;

// Makes the view for the main window, without waiting for the answer whether OpenGL
// works here (whenReady tells when it is there). When no OpenGL context can be made on
// this machine, or its OpenGL is too old for the view's shaders, the view has no object
// group (the facility is absent) and shows nothing of its own.
std::unique_ptr<View3D> createOpenGLView(QWidget* parent);

// What a machine without 3D support gets: an empty area and no object group.
std::unique_ptr<View3D> createAbsentView3D(QWidget* parent);

// Who draws the frames once OpenGL is known to work: OpenGL with a hardware driver, the
// processor where OpenGL is a software rasterizer itself (the same picture, cheaper,
// and no driver loaded); or either one, for comparing them.
enum class View3DDrawing { Automatic, OpenGL, Processor };
std::unique_ptr<View3D> createOpenGLViewDrawnBy(QWidget* parent, View3DDrawing drawing);

// Whether an OpenGL context can be made here and runs the view's shaders. Waits for the
// child's answer when it is not there yet.
bool openGLAvailable();
// Whether that OpenGL draws on the processor (a software rasterizer). Waits likewise.
bool softwareOpenGL();

// Before the application starts, while no other thread runs: a child process makes the
// one context that tells whether OpenGL works here (see openglprobe.h). Without it the
// answer is found here, when first asked.
void probeOpenGLInChildProcess(int argc, char** argv);

// Before the application starts: Mesa's software rasterizer then draws in the calling
// thread, unless the user chose its thread count (LP_NUM_THREADS).
void preferSingleThreadedSoftwareOpenGL();
