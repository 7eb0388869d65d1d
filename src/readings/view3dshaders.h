#pragma once
// The 3D view's shader program: matte lighting per pixel, ambient plus diffuse.
// OpenGL 2.0 / GLSL 1.10 and OpenGL ES 2.0 alike, so that old cards and Mesa's
// software rasterizer run it.
class QOpenGLShaderProgram;

namespace view3dshaders {

// Adds both shaders to the program and links it; false when this OpenGL cannot.
bool build(QOpenGLShaderProgram& program);

}  // namespace view3dshaders
