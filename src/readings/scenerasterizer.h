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

// What lights a triangle's pixels, worked out once per triangle: with perspective, a
// pixel's weights of the three corners are linear in the pixel's place divided by
// their sum, and so are the weighted normal and colour. Each is kept as a plane
// `x * across + y * down + at` about the first corner.
struct Plane {
    float across, down, at;
    float operator()(float x, float y) const { return x * across + y * down + at; }
};
struct Shade {
    float originX, originY;
    Plane weight;     // the weights' sum
    Plane normal[3];  // the weighted normal, world coordinates
    Plane colour[3];  // the weighted colour
};

// Pixels from left to right and top to bottom, inclusive; empty when right < left.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool empty() const { return right < left || bottom < top; }
    void unite(const Box& other);
};

// Kept between frames, so that a frame allocates nothing and only the part of the
// picture the models covered, this frame or the last, is drawn again.
struct Scratch {
    std::vector<float> depth;     // 1 (the far plane) outside `covered` between frames
    std::vector<qint32> nearest;  // per pixel, the triangle seen there; -1 for the sky
    std::vector<Corner> corners;
    std::vector<Shade> shades;  // one per triangle, in drawing order
    // What the last frame was drawn into: outside `covered` it holds the sky.
    const uchar* image = nullptr;
    QSize size;
    QRgb sky = 0;
    Box covered;
    // What the last frame drew again: the image changed nowhere else.
    Box redrawn;
    // The image was drawn into by something else: the next frame draws it whole.
    void forget() { image = nullptr; }
};

// Clears image (Format_RGB32) to the sky and draws the items into it, in order. The
// clip space is OpenGL's; the image's row 0 is where OpenGL's bottom row would be (the
// matrices turn the scene upside down for that, as for reading OpenGL's frame back).
// Each pixel is lit once, for the triangle the depth test left there. The far sides of
// a mesh's closed surfaces (`Mesh::solid`) are not drawn at all: from an eye outside
// them they are always behind the near sides, as the depth test would find. When the image
// is the one the scratch drew last (untouched since, or the scratch told so with
// forget()), the sky outside what the models covered then and now is left as it is.
void draw(QImage& image, const QColor& sky, const std::vector<Item>& items, const Light& light, Scratch& scratch);

}  // namespace scenerasterizer
