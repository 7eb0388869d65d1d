#pragma once
// A model text as the graphics card takes it: one array of distinct vertices for the
// whole object, each with its position, normal and the colour of its material, and the
// triangles as indices into it, ready for one vertex buffer and one draw call.
#include <QByteArrayView>
#include <QColor>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace scenemesh {

// Floats of one vertex: position x y z, normal x y z, colour r g b (0 to 1).
inline constexpr int kPositionOffset = 0;
inline constexpr int kNormalOffset = 3;
inline constexpr int kColourOffset = 6;
inline constexpr int kFloatsPerVertex = 9;

struct Mesh {
    std::vector<float> vertices;     // kFloatsPerVertex floats per vertex, each vertex once
    std::vector<quint32> triangles;  // three indices into vertices per triangle
    // Per triangle, whether it belongs to a closed surface wound outward: every edge
    // shared with exactly one triangle that runs it the other way, the whole enclosing
    // a positive volume. Seen from outside, such a triangle turned away from the eye
    // lies behind the surface's own near side and need not be drawn. Empty: unknown.
    std::vector<bool> solid;
    int vertexCount() const { return int(vertices.size() / kFloatsPerVertex); }
};

// Fills mesh.solid from the triangles' positions (corners alike in position are one
// point of the surface, whatever their normals and colours).
void markSolid(Mesh& mesh);

// The painted colour of a material of the model; a name the view does not know is
// drawn light grey.
QColor materialColour(const QString& name);

// Every triangle of the model text, its parts in order of first use. Corners alike in
// position, normal and colour share one vertex, so the card shades each once.
Mesh meshFor(QByteArrayView modelText);

}  // namespace scenemesh
