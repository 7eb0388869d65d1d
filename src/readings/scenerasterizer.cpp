#include "scenerasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace scenerasterizer {

namespace {

inline int toByte(float c) { return int(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The edge function of p to q at a point: positive on the inner side of a
// counter-clockwise triangle.
inline float edge(const Corner& p, const Corner& q, float x, float y)
{
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
}

// Counter-clockwise on the screen; no face is culled, as OpenGL culls none here.
// False for a triangle with no area.
bool orient(const Corner*& a, const Corner*& b, const Corner*& c, float& area)
{
    const float signedArea = edge(*a, *b, c->x, c->y);
    if (signedArea == 0 || !std::isfinite(signedArea)) return false;
    if (signedArea < 0) std::swap(b, c);
    area = std::abs(signedArea);
    return true;
}

// The depth test: where the triangle is nearer than what is there, it is what is seen.
void depthPass(int index, const Corner& a, const Corner& b, const Corner& c, float area, int width,
               int height, Scratch& scratch)
{
    const int minX = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    const int maxX = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    const int minY = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    const int maxY = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    if (minX > maxX || minY > maxY) return;
    const float stepX0 = -(c.y - b.y), stepX1 = -(a.y - c.y), stepX2 = -(b.y - a.y);
    const float invArea = 1.0f / area;
    for (int y = minY; y <= maxY; ++y) {
        const float py = float(y) + 0.5f;
        const float px0 = float(minX) + 0.5f;
        const float start0 = edge(b, c, px0, py), start1 = edge(c, a, px0, py), start2 = edge(a, b, px0, py);
        // The row's span inside all three edges, a pixel wider on each side against
        // rounding: a thin triangle's box is mostly outside it.
        int from = minX, to = maxX;
        bool empty = false;
        for (const auto& [e, step] : {std::pair{start0, stepX0}, std::pair{start1, stepX1}, std::pair{start2, stepX2}}) {
            if (step == 0) {
                empty = empty || e < 0;
                continue;
            }
            // Where the edge function is 0, held near the box (a nearly flat edge puts
            // it far away).
            const float crossing = std::clamp(float(minX) - e / step, float(minX) - 2, float(maxX) + 2);
            if (step > 0)
                from = std::max(from, int(std::floor(crossing)) - 1);
            else
                to = std::min(to, int(std::ceil(crossing)) + 1);
        }
        if (empty || from > to) continue;
        const float skipped = float(from - minX);
        float e0 = start0 + skipped * stepX0, e1 = start1 + skipped * stepX1, e2 = start2 + skipped * stepX2;
        float* depthRow = scratch.depth.data() + size_t(y) * size_t(width);
        qint32* nearestRow = scratch.nearest.data() + size_t(y) * size_t(width);
        for (int x = from; x <= to; ++x, e0 += stepX0, e1 += stepX1, e2 += stepX2) {
            // Pixels on an edge two triangles share go to the nearer one.
            if (e0 < 0 || e1 < 0 || e2 < 0) continue;
            const float z = (e0 * a.z + e1 * b.z + e2 * c.z) * invArea;
            if (z < 0 || z > 1 || z >= depthRow[x]) continue;
            depthRow[x] = z;
            nearestRow[x] = index;
        }
    }
}

// The fragment shader's light for one pixel of a triangle.
QRgb lit(const Corner& a, const Corner& b, const Corner& c, float x, float y, const Light& light)
{
    float w0 = edge(b, c, x, y) * a.invW, w1 = edge(c, a, x, y) * b.invW, w2 = edge(a, b, x, y) * c.invW;
    const float toOne = 1.0f / (w0 + w1 + w2);
    w0 *= toOne;
    w1 *= toOne;
    w2 *= toOne;
    const float nx = w0 * a.normal[0] + w1 * b.normal[0] + w2 * c.normal[0];
    const float ny = w0 * a.normal[1] + w1 * b.normal[1] + w2 * c.normal[1];
    const float nz = w0 * a.normal[2] + w1 * b.normal[2] + w2 * c.normal[2];
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const QVector3D& l = light.towardLight;
    const float dot = length > 0 ? (nx * l.x() + ny * l.y() + nz * l.z()) / length : 0.0f;
    const float level = light.ambient + light.flood * std::max(dot, 0.0f);
    const float r = (w0 * a.colour[0] + w1 * b.colour[0] + w2 * c.colour[0]) * level;
    const float g = (w0 * a.colour[1] + w1 * b.colour[1] + w2 * c.colour[1]) * level;
    const float bl = (w0 * a.colour[2] + w1 * b.colour[2] + w2 * c.colour[2]) * level;
    return qRgb(toByte(r), toByte(g), toByte(bl));
}

}  // namespace

void draw(QImage& image, const QColor& sky, const std::vector<Item>& items, const Light& light, Scratch& scratch)
{
    const int width = image.width(), height = image.height();
    const size_t pixels = size_t(width) * size_t(height);
    scratch.depth.assign(pixels, 1.0f);
    scratch.nearest.assign(pixels, -1);
    scratch.triangles.clear();
    for (const Item& item : items) {
        const scenemesh::Mesh& mesh = *item.mesh;
        const int count = mesh.vertexCount();
        scratch.corners.resize(size_t(count));
        const float* n = item.normalToWorld.constData();  // column-major
        for (int i = 0; i < count; ++i) {
            const float* v = mesh.vertices.data() + size_t(i) * scenemesh::kFloatsPerVertex;
            const QVector4D clip = item.objectToClip.map(QVector4D(v[0], v[1], v[2], 1.0f));
            Corner& corner = scratch.corners[size_t(i)];
            const float* normal = v + scenemesh::kNormalOffset;
            for (int k = 0; k < 3; ++k) {
                corner.normal[k] = n[k] * normal[0] + n[3 + k] * normal[1] + n[6 + k] * normal[2];
                corner.colour[k] = v[scenemesh::kColourOffset + k];
            }
            corner.usable = clip.w() > 1e-6f;
            if (!corner.usable) continue;
            corner.invW = 1.0f / clip.w();
            corner.x = (clip.x() * corner.invW + 1.0f) * 0.5f * float(width);
            corner.y = (clip.y() * corner.invW + 1.0f) * 0.5f * float(height);
            corner.z = (clip.z() * corner.invW + 1.0f) * 0.5f;
        }
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const Corner* a = &scratch.corners[mesh.triangles[t]];
            const Corner* b = &scratch.corners[mesh.triangles[t + 1]];
            const Corner* c = &scratch.corners[mesh.triangles[t + 2]];
            float area = 0;
            // The eye is outside every model; a triangle reaching behind it is left out.
            if (!a->usable || !b->usable || !c->usable || !orient(a, b, c, area)) continue;
            const int index = int(scratch.triangles.size() / 3);
            scratch.triangles.insert(scratch.triangles.end(), {*a, *b, *c});
            depthPass(index, *a, *b, *c, area, width, height, scratch);
        }
    }
    // The sky as OpenGL clears to it (the colour's channels as bytes), and each pixel
    // a triangle covers lit once.
    const QRgb skyPixel = qRgb(sky.red(), sky.green(), sky.blue());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        const qint32* nearestRow = scratch.nearest.data() + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x) {
            const qint32 t = nearestRow[x];
            if (t < 0) {
                row[x] = skyPixel;
                continue;
            }
            const Corner* corner = scratch.triangles.data() + size_t(t) * 3;
            row[x] = lit(corner[0], corner[1], corner[2], float(x) + 0.5f, float(y) + 0.5f, light);
        }
    }
}

}  // namespace scenerasterizer
