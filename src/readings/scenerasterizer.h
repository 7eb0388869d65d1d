#pragma once
// The 3D view's picture drawn on the processor, as the view's shaders draw it with
// OpenGL: triangles with a depth test, lit per pixel by an ambient and a directional
// light from normals and colours interpolated with perspective, no multisampling.
// Where OpenGL itself is a software rasterizer (Mesa's llvmpipe under Xvfb) this draws
// the same picture for less processor time, and without loading a driver of some
// 60 MiB into the program.
#include <QColor>
#include <QGenericMatrix>
#include <QImage>
#include <QMatrix4x4>
#include <QVector3D>
#include <vector>

#include "scenemesh.h"

namespace scenerasterizer {

struct Light {
    QVector3D towardLight;  // unit vector, world coordinates
    float ambient = 0;
    float flood = 0;
};

struct Item {
    const scenemesh::Mesh* mesh = nullptr;
    QMatrix4x4 objectToClip;  // as the vertex shader's
    QMatrix3x3 normalToWorld;
};

// A vertex after the vertex shader, in window coordinates.
struct Corner {
    float x, y, z;     // pixels across and down, depth 0 to 1
    float invW;        // for perspective-correct interpolation
    float normal[3];   // world coordinates, not yet normalised
    float colour[3];
    bool usable;       // in front of the eye
};

// Kept between frames, so that a frame allocates nothing.
struct Scratch {
    std::vector<float> depth;
    std::vector<qint32> nearest;  // per pixel, the triangle seen there; -1 for the sky
    std::vector<Corner> corners;
    std::vector<Corner> triangles;  // three corners each, in drawing order
};

// Clears image (Format_RGB32) to the sky and draws the items into it, in order. The
// clip space is OpenGL's; the image's row 0 is where OpenGL's bottom row would be (the
// matrices turn the scene upside down for that, as for reading OpenGL's frame back).
// Each pixel is lit once, for the triangle the depth test left there.
void draw(QImage& image, const QColor& sky, const std::vector<Item>& items, const Light& light, Scratch& scratch);

}  // namespace scenerasterizer
