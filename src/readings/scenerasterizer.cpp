#include "scenerasterizer.h"

#include <algorithm>
#include <cmath>

namespace scenerasterizer {

namespace {

// A vertex after the vertex shader, in window coordinates.
struct Corner {
    float x, y, z;       // pixels across and down, depth 0 to 1
    float invW;          // for perspective-correct interpolation
    QVector3D normal;    // world coordinates, not yet normalised
    QVector3D colour;
    bool usable;         // in front of the eye
};

inline int toByte(float c) { return int(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }

void drawTriangle(QImage& image, std::vector<float>& depth, const Corner& a, const Corner& b0, const Corner& c0,
                  const Light& light)
{
    // Counter-clockwise on the screen; no face is culled, as OpenGL culls none here.
    const float area0 = (b0.x - a.x) * (c0.y - a.y) - (b0.y - a.y) * (c0.x - a.x);
    if (area0 == 0 || !std::isfinite(area0)) return;
    const Corner& b = area0 > 0 ? b0 : c0;
    const Corner& c = area0 > 0 ? c0 : b0;
    const float area = std::abs(area0);

    const int width = image.width();
    const int height = image.height();
    const int minX = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int maxX = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int minY = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int maxY = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    if (minX > maxX || minY > maxY) return;

    // Edge functions at pixel centres, stepped across a row.
    auto edge = [](const Corner& p, const Corner& q, float x, float y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    };
    const float stepX0 = -(c.y - b.y), stepX1 = -(a.y - c.y), stepX2 = -(b.y - a.y);

    const float ambient = light.ambient, flood = light.flood;
    const float lx = light.towardLight.x(), ly = light.towardLight.y(), lz = light.towardLight.z();
    const float invArea = 1.0f / area;
    // Per pixel in plain floats: this loop is nearly all of a frame's cost.
    const float na[3] = {a.normal.x(), a.normal.y(), a.normal.z()};
    const float nb[3] = {b.normal.x(), b.normal.y(), b.normal.z()};
    const float nc[3] = {c.normal.x(), c.normal.y(), c.normal.z()};
    const float ca[3] = {a.colour.x(), a.colour.y(), a.colour.z()};
    const float cb[3] = {b.colour.x(), b.colour.y(), b.colour.z()};
    const float cc[3] = {c.colour.x(), c.colour.y(), c.colour.z()};
    for (int y = minY; y <= maxY; ++y) {
        const float py = float(y) + 0.5f;
        const float px0 = float(minX) + 0.5f;
        float e0 = edge(b, c, px0, py), e1 = edge(c, a, px0, py), e2 = edge(a, b, px0, py);
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        float* depthRow = depth.data() + size_t(y) * size_t(width);
        for (int x = minX; x <= maxX; ++x, e0 += stepX0, e1 += stepX1, e2 += stepX2) {
            // Pixels on an edge two triangles share are drawn by the nearer one.
            if (e0 < 0 || e1 < 0 || e2 < 0) continue;
            const float l0 = e0 * invArea, l1 = e1 * invArea, l2 = e2 * invArea;
            const float z = l0 * a.z + l1 * b.z + l2 * c.z;
            if (z < 0 || z > 1 || z >= depthRow[x]) continue;
            depthRow[x] = z;
            float w0 = l0 * a.invW, w1 = l1 * b.invW, w2 = l2 * c.invW;
            const float toOne = 1.0f / (w0 + w1 + w2);
            w0 *= toOne;
            w1 *= toOne;
            w2 *= toOne;
            const float nx = w0 * na[0] + w1 * nb[0] + w2 * nc[0];
            const float ny = w0 * na[1] + w1 * nb[1] + w2 * nc[1];
            const float nz = w0 * na[2] + w1 * nb[2] + w2 * nc[2];
            const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
            const float dot = length > 0 ? (nx * lx + ny * ly + nz * lz) / length : 0.0f;
            const float level = ambient + flood * std::max(dot, 0.0f);
            const float r = (w0 * ca[0] + w1 * cb[0] + w2 * cc[0]) * level;
            const float g = (w0 * ca[1] + w1 * cb[1] + w2 * cc[1]) * level;
            const float bl = (w0 * ca[2] + w1 * cb[2] + w2 * cc[2]) * level;
            row[x] = qRgb(toByte(r), toByte(g), toByte(bl));
        }
    }
}

}  // namespace

void draw(QImage& image, const QColor& sky, const std::vector<Item>& items, const Light& light,
          std::vector<float>& depth)
{
    // The sky as OpenGL clears to it: the colour's channels as bytes.
    image.fill(qRgb(sky.red(), sky.green(), sky.blue()));
    const int width = image.width(), height = image.height();
    depth.assign(size_t(width) * size_t(height), 1.0f);
    std::vector<Corner> corners;
    for (const Item& item : items) {
        const scenemesh::Mesh& mesh = *item.mesh;
        const int count = mesh.vertexCount();
        corners.resize(size_t(count));
        const float* n = item.normalToWorld.constData();  // column-major
        for (int i = 0; i < count; ++i) {
            const float* v = mesh.vertices.data() + size_t(i) * scenemesh::kFloatsPerVertex;
            const QVector4D clip = item.objectToClip.map(QVector4D(v[0], v[1], v[2], 1.0f));
            Corner& corner = corners[size_t(i)];
            const float nx = v[scenemesh::kNormalOffset], ny = v[scenemesh::kNormalOffset + 1],
                        nz = v[scenemesh::kNormalOffset + 2];
            corner.normal = QVector3D(n[0] * nx + n[3] * ny + n[6] * nz, n[1] * nx + n[4] * ny + n[7] * nz,
                                      n[2] * nx + n[5] * ny + n[8] * nz);
            corner.colour = QVector3D(v[scenemesh::kColourOffset], v[scenemesh::kColourOffset + 1],
                                      v[scenemesh::kColourOffset + 2]);
            corner.usable = clip.w() > 1e-6f;
            if (!corner.usable) continue;
            corner.invW = 1.0f / clip.w();
            corner.x = (clip.x() * corner.invW + 1.0f) * 0.5f * float(width);
            corner.y = (clip.y() * corner.invW + 1.0f) * 0.5f * float(height);
            corner.z = (clip.z() * corner.invW + 1.0f) * 0.5f;
        }
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const Corner& a = corners[mesh.triangles[t]];
            const Corner& b = corners[mesh.triangles[t + 1]];
            const Corner& c = corners[mesh.triangles[t + 2]];
            // The eye is outside every model; a triangle reaching behind it is left out.
            if (!a.usable || !b.usable || !c.usable) continue;
            drawTriangle(image, depth, a, b, c, light);
        }
    }
}

}  // namespace scenerasterizer
