/*
 * Builds the shader program that lights each mesh vertex colour by an ambient level plus a
 * directional level scaled by how squarely the surface faces the light.
 */
#include "view3dshaders.h"

#include <QOpenGLShaderProgram>

namespace view3dshaders {
namespace {

const char* const kVertexShader = R"(
attribute vec3 position;
attribute vec3 normal;
attribute vec3 colour;
uniform mat4 objectToClip;
uniform mat3 normalToWorld;
varying vec3 worldNormal;
varying vec3 paint;
void main()
{
    worldNormal = normalToWorld * normal;
    paint = colour;
    gl_Position = objectToClip * vec4(position, 1.0);
}
)";

// GLSL ES fragment shaders have no default float precision, hence the GL_ES line. Example: paint
// 0.5 squarely lit gives 0.5 × (0.30 + 0.90 × 1) = 0.6; a face turned away gets ambient only,
// 0.15.
const char* const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform vec3 towardLight;
uniform float ambient;
uniform float flood;
varying vec3 worldNormal;
varying vec3 paint;
void main()
{
    float facing = max(dot(normalize(worldNormal), towardLight), 0.0);
    gl_FragColor = vec4(min(paint * (ambient + flood * facing), 1.0), 1.0);
}
)";

}  // namespace

bool build(QOpenGLShaderProgram& program)
{
    // Stops at the first step that fails; on false the caller drops the program and draws only the
    // sky.
    return program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) &&
           program.addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) &&
           program.link();
}

}  // namespace view3dshaders
